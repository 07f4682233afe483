#pragma once

#include "dsp/VectorWidth.h"
#include "dsp/filters/Biquad.h"

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace tarvesh::filters
{
/// Lanes Biquad sections stepped side by side in one vector register: each lane performs
/// exactly the float operations of Biquad::step, including its guards, so the results are
/// bit-identical to stepping the sections one by one, at any width. Sections are copied in
/// before a block and their state copied back after it. Plain value; audio thread.
///
/// The steps come in two forms: by value (Float step(Float)), and writing into a reference
/// (step(x, y)). Code for eight lanes uses the second form only, from functions compiled for
/// AVX: a 256-bit vector passed by value to or from a function compiled without AVX has
/// another calling convention, so the header's functions never take or return one. Every
/// function is inlined where it is called, so it is compiled for its caller's instruction set.
template <int Lanes>
class BiquadLanesOf
{
public:
    using Float = typename tarvesh::dsp::VectorWidth<Lanes>::Float;
    using Mask = typename tarvesh::dsp::VectorWidth<Lanes>::Mask;
    using Float4 = typename tarvesh::dsp::VectorWidth<4>::Float;
    using Mask4 = typename tarvesh::dsp::VectorWidth<4>::Mask;
    static constexpr int kLanes = Lanes;

    /// Copies coefficients, denormal offset and state of the sections into the lanes. Each
    /// vector is built whole from its lanes' values (not written lane by lane in memory, which a
    /// processor cannot forward to the vector reads that follow).
    [[gnu::always_inline]] void load(const std::array<const Biquad*, Lanes>& sections) noexcept
    {
        loadEach(sections, std::make_index_sequence<Lanes>{});
    }

    /// Writes the lanes' state words back into the sections they were loaded from.
    [[gnu::always_inline]] void storeState(const std::array<Biquad*, Lanes>& sections) const noexcept
    {
        for (int lane = 0; lane < Lanes; ++lane)
        {
            sections[static_cast<std::size_t>(lane)]->z1 = z1[lane];
            sections[static_cast<std::size_t>(lane)]->z2 = z2[lane];
        }
    }

    /// One sample through each section (lane i filters x[i]) into y (which may be x).
    [[gnu::always_inline]] void step(const Float& x, Float& y) noexcept
    {
        Float out, next1, next2;
        valuesOfStep(x, out, next1, next2);
        keepGuarded(out, next1, next2, y);
    }

    /// One sample through each section with Biquad::stepWithoutOffset's float operations into
    /// y (no denormal offset; the offset member is not used).
    [[gnu::always_inline]] void stepWithoutOffset(const Float& x, Float& y) noexcept
    {
        Float out, next1, next2;
        valuesOfStepWithoutOffset(x, out, next1, next2);
        keepGuarded(out, next1, next2, y);
    }

    /// step's float operations without its guard into y: a non-finite value goes into the
    /// state instead of clearing it, and stays there (no later step turns a non-finite state
    /// word finite again: a non-finite word always reaches y or the first word, which reach
    /// both). A run whose state words are all finite at its end therefore never met the
    /// guard's case and computed exactly what step computes.
    [[gnu::always_inline]] void stepUnguarded(const Float& x, Float& y) noexcept
    {
        Float out;
        valuesOfStep(x, out, z1, z2);
        y = out;
    }

    /// stepUnguarded for an x with no lane at +0 or -0: the silence test of step then passes
    /// in every lane, so the second state word always takes the offset. The caller checks x.
    [[gnu::always_inline]] void stepUnguardedOnSignal(const Float& x, Float& y) noexcept
    {
        const Float out = b0 * x + z1;
        z1 = b1 * x - a1 * out + z2;
        z2 = (b2 * x - a2 * out) + offset;
        y = out;
    }

    /// stepWithoutOffset's float operations without its guard into y (see stepUnguarded).
    [[gnu::always_inline]] void stepWithoutOffsetUnguarded(const Float& x, Float& y) noexcept
    {
        Float out;
        valuesOfStepWithoutOffset(x, out, z1, z2);
        y = out;
    }

    /// Biquad::step's float operations for x: the output and the state words it leaves (the
    /// denormal offset on the second word where a signal passes). next1 and next2 may be z1
    /// and z2: each state word is read before it is written.
    [[gnu::always_inline]] void valuesOfStep(const Float& x, Float& out, Float& next1, Float& next2) const noexcept
    {
        out = b0 * x + z1;
        const Float first = b1 * x - a1 * out + z2;
        const Float t = b2 * x - a2 * out;
        const Float zero{};
        const Mask carriesSignal = (t != zero) | (x != zero) | (first != zero);
        next2 = (Float)((Mask)(t + offset) & carriesSignal);
        next1 = first;
    }

    /// valuesOfStep without the denormal offset (Biquad::stepWithoutOffset's operations).
    [[gnu::always_inline]] void valuesOfStepWithoutOffset(const Float& x, Float& out, Float& next1,
                                                          Float& next2) const noexcept
    {
        out = b0 * x + z1;
        const Float first = b1 * x - a1 * out + z2;
        next2 = b2 * x - a2 * out;
        next1 = first;
    }

    /// Takes a step's values as output and state; a lane where any of them is not finite clears
    /// all three (non-finite inputs or state always reach one of them, see Biquad::step).
    [[gnu::always_inline]] void keepGuarded(const Float& out, const Float& next1, const Float& next2,
                                            Float& y) noexcept
    {
        const Float zero{};
        const Mask ok = ((out - out) == zero) & ((next1 - next1) == zero) & ((next2 - next2) == zero);
        z1 = (Float)((Mask)next1 & ok);
        z2 = (Float)((Mask)next2 & ok);
        y = (Float)((Mask)out & ok);
    }

    /// The by-value forms of the steps (four lanes).
    Float4 step(Float4 x) noexcept
        requires(Lanes == 4)
    {
        return resultOf(&BiquadLanesOf::step, x);
    }
    Float4 stepWithoutOffset(Float4 x) noexcept
        requires(Lanes == 4)
    {
        return resultOf(&BiquadLanesOf::stepWithoutOffset, x);
    }
    Float4 stepUnguardedOnSignal(Float4 x) noexcept
        requires(Lanes == 4)
    {
        return resultOf(&BiquadLanesOf::stepUnguardedOnSignal, x);
    }
    Float4 stepWithoutOffsetUnguarded(Float4 x) noexcept
        requires(Lanes == 4)
    {
        return resultOf(&BiquadLanesOf::stepWithoutOffsetUnguarded, x);
    }

    /// True when every state word of every lane is finite.
    [[gnu::always_inline]] bool stateFinite() const noexcept
    {
        const Float zero{};
        const Mask ok = ((z1 - z1) == zero) & ((z2 - z2) == zero);
        std::int32_t all = -1;
        for (int lane = 0; lane < Lanes; ++lane)
            all &= ok[lane];
        return all != 0;
    }

    /// Loads one section's coefficients and state into lane.
    [[gnu::always_inline]] void loadLane(int lane, const Biquad::Coefficients& c, float state1,
                                         float state2) noexcept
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

    Float b0{}, b1{}, b2{}, a1{}, a2{}, offset{}, z1{}, z2{};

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

private:
    using StepInto = void (BiquadLanesOf::*)(const Float&, Float&) noexcept;

    template <std::size_t... K>
    [[gnu::always_inline]] void loadEach(const std::array<const Biquad*, Lanes>& s, std::index_sequence<K...>) noexcept
    {
        b0 = Float{ s[K]->b0... };
        b1 = Float{ s[K]->b1... };
        b2 = Float{ s[K]->b2... };
        a1 = Float{ s[K]->a1... };
        a2 = Float{ s[K]->a2... };
        offset = Float{ s[K]->denormalOffset... };
        z1 = Float{ s[K]->z1... };
        z2 = Float{ s[K]->z2... };
    }

    /// What the reference-form step gives for x.
    [[gnu::always_inline]] Float4 resultOf(StepInto stepInto, Float4 x) noexcept
        requires(Lanes == 4)
    {
        Float4 y;
        (this->*stepInto)(x, y);
        return y;
    }
};

/// Four sections side by side: one SSE register per word.
using BiquadLanes = BiquadLanesOf<4>;
} // namespace tarvesh::filters
