#pragma once

#include "dsp/filters/Biquad.h"

#include <array>
#include <bit>
#include <cstdint>

namespace tarvesh::filters
{
/// Four Biquad sections stepped side by side in one vector register: each lane performs
/// exactly the float operations of Biquad::step, including its guards, so the results are
/// bit-identical to stepping the sections one by one. Sections are copied in before a block
/// and their state copied back after it. Plain value; audio thread.
class BiquadLanes
{
public:
    using Float4 = float __attribute__((vector_size(16)));
    using Mask4 = std::int32_t __attribute__((vector_size(16)));

    /// Copies coefficients, denormal offset and state of four sections into the lanes.
    void load(const std::array<const Biquad*, 4>& sections) noexcept
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            const Biquad& s = *sections[static_cast<std::size_t>(lane)];
            b0[lane] = s.b0;
            b1[lane] = s.b1;
            b2[lane] = s.b2;
            a1[lane] = s.a1;
            a2[lane] = s.a2;
            offset[lane] = s.denormalOffset;
            z1[lane] = s.z1;
            z2[lane] = s.z2;
        }
    }

    /// Writes the lanes' state words back into the sections they were loaded from.
    void storeState(const std::array<Biquad*, 4>& sections) const noexcept
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            sections[static_cast<std::size_t>(lane)]->z1 = z1[lane];
            sections[static_cast<std::size_t>(lane)]->z2 = z2[lane];
        }
    }

    /// One sample through each of the four sections (lane i filters x[i]).
    Float4 step(Float4 x) noexcept
    {
        const Float4 y = b0 * x + z1;
        const Float4 next1 = b1 * x - a1 * y + z2;
        const Float4 t = b2 * x - a2 * y;
        const Float4 zero{};
        const Mask4 carriesSignal = (t != zero) | (x != zero) | (next1 != zero);
        const Float4 next2 = keep(carriesSignal, t + offset);
        // Non-finite inputs or state always reach y or next1 (see Biquad::step).
        const Mask4 ok = isFinite(y) & isFinite(next1) & isFinite(next2);
        z1 = keep(ok, next1);
        z2 = keep(ok, next2);
        return keep(ok, y);
    }

    /// One sample through each of the four sections with Biquad::stepWithoutOffset's float
    /// operations (no denormal offset; the offset member is not used).
    Float4 stepWithoutOffset(Float4 x) noexcept
    {
        const Float4 y = b0 * x + z1;
        const Float4 next1 = b1 * x - a1 * y + z2;
        const Float4 next2 = b2 * x - a2 * y;
        const Mask4 ok = isFinite(y) & isFinite(next1) & isFinite(next2);
        z1 = keep(ok, next1);
        z2 = keep(ok, next2);
        return keep(ok, y);
    }

    /// step's float operations without its guard: a non-finite value goes into the state
    /// instead of clearing it, and stays there (no later step turns a non-finite state word
    /// finite again: a non-finite word always reaches y or the first word, which reach both).
    /// A run whose state words are all finite at its end therefore never met the guard's case
    /// and computed exactly what step computes.
    Float4 stepUnguarded(Float4 x) noexcept
    {
        const Float4 y = b0 * x + z1;
        const Float4 next1 = b1 * x - a1 * y + z2;
        const Float4 t = b2 * x - a2 * y;
        const Float4 zero{};
        const Mask4 carriesSignal = (t != zero) | (x != zero) | (next1 != zero);
        z2 = keep(carriesSignal, t + offset);
        z1 = next1;
        return y;
    }

    /// stepUnguarded for an x with no lane at +0 or -0: the silence test of step then passes in
    /// every lane, so the second state word always takes the offset. The caller checks x.
    Float4 stepUnguardedOnSignal(Float4 x) noexcept
    {
        const Float4 y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = (b2 * x - a2 * y) + offset;
        return y;
    }

    /// stepWithoutOffset's float operations without its guard (see stepUnguarded).
    Float4 stepWithoutOffsetUnguarded(Float4 x) noexcept
    {
        const Float4 y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    /// True when every state word of every lane is finite.
    bool stateFinite() const noexcept
    {
        const Mask4 ok = isFinite(z1) & isFinite(z2);
        return (ok[0] & ok[1] & ok[2] & ok[3]) != 0;
    }

    /// Loads one section's coefficients and state into lane.
    void loadLane(int lane, const Biquad::Coefficients& c, float state1, float state2) noexcept
    {
        b0[lane] = c.b0;
        b1[lane] = c.b1;
        b2[lane] = c.b2;
        a1[lane] = c.a1;
        a2[lane] = c.a2;
        offset[lane] = 0.0f;
        z1[lane] = state1;
        z2[lane] = state2;
    }

    Float4 b0{}, b1{}, b2{}, a1{}, a2{}, offset{}, z1{}, z2{};

    /// All bits set in the lanes holding a finite value (x - x is 0 only for finite x).
    static Mask4 isFinite(Float4 v) noexcept
    {
        const Float4 zero{};
        return (v - v) == zero;
    }

    /// v where mask is set, +0 elsewhere.
    static Float4 keep(Mask4 mask, Float4 v) noexcept
    {
        return std::bit_cast<Float4>(std::bit_cast<Mask4>(v) & mask);
    }
};
} // namespace tarvesh::filters
