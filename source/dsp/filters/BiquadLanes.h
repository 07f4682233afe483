#pragma once

#include "dsp/VectorWidth.h"
#include "dsp/filters/Biquad.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

    /// Copies coefficients, denormal offset and state of the sections into the lanes: each
    /// section's first eight words (b0, b1, b2, a1, a2, z1, z2, denormalOffset) read as one row,
    /// the rows transposed into the lanes' vectors by shuffles (not written lane by lane in
    /// memory, which a processor cannot forward to the vector reads that follow).
    [[gnu::always_inline]] void load(const std::array<const Biquad*, Lanes>& sections) noexcept
    {
        if constexpr (Lanes == 4)
        {
            transposed(rowOf(sections[0], 0), rowOf(sections[1], 0), rowOf(sections[2], 0), rowOf(sections[3], 0),
                       b0, b1, b2, a1);
            transposed(rowOf(sections[0], 4), rowOf(sections[1], 4), rowOf(sections[2], 4), rowOf(sections[3], 4),
                       a2, z1, z2, offset);
        }
        else
        {
            Float r0, r1, r2, r3, r4, r5, r6, r7;
            std::memcpy(&r0, wordsOf(sections[0]), sizeof(Float));
            std::memcpy(&r1, wordsOf(sections[1]), sizeof(Float));
            std::memcpy(&r2, wordsOf(sections[2]), sizeof(Float));
            std::memcpy(&r3, wordsOf(sections[3]), sizeof(Float));
            std::memcpy(&r4, wordsOf(sections[4]), sizeof(Float));
            std::memcpy(&r5, wordsOf(sections[5]), sizeof(Float));
            std::memcpy(&r6, wordsOf(sections[6]), sizeof(Float));
            std::memcpy(&r7, wordsOf(sections[7]), sizeof(Float));
            // Within each 128-bit half: pairs of rows interleaved, then four rows' words side
            // by side (words 0-3 in the low halves, 4-7 in the high halves of rows 0-3 and 4-7);
            // the halves then join.
            const Float t0 = __builtin_shufflevector(r0, r1, 0, 8, 1, 9, 4, 12, 5, 13);
            const Float t1 = __builtin_shufflevector(r0, r1, 2, 10, 3, 11, 6, 14, 7, 15);
            const Float t2 = __builtin_shufflevector(r2, r3, 0, 8, 1, 9, 4, 12, 5, 13);
            const Float t3 = __builtin_shufflevector(r2, r3, 2, 10, 3, 11, 6, 14, 7, 15);
            const Float t4 = __builtin_shufflevector(r4, r5, 0, 8, 1, 9, 4, 12, 5, 13);
            const Float t5 = __builtin_shufflevector(r4, r5, 2, 10, 3, 11, 6, 14, 7, 15);
            const Float t6 = __builtin_shufflevector(r6, r7, 0, 8, 1, 9, 4, 12, 5, 13);
            const Float t7 = __builtin_shufflevector(r6, r7, 2, 10, 3, 11, 6, 14, 7, 15);
            const Float q0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
            const Float q1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
            const Float q2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
            const Float q3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
            const Float q4 = __builtin_shufflevector(t4, t6, 0, 1, 8, 9, 4, 5, 12, 13);
            const Float q5 = __builtin_shufflevector(t4, t6, 2, 3, 10, 11, 6, 7, 14, 15);
            const Float q6 = __builtin_shufflevector(t5, t7, 0, 1, 8, 9, 4, 5, 12, 13);
            const Float q7 = __builtin_shufflevector(t5, t7, 2, 3, 10, 11, 6, 7, 14, 15);
            b0 = __builtin_shufflevector(q0, q4, 0, 1, 2, 3, 8, 9, 10, 11);
            b1 = __builtin_shufflevector(q1, q5, 0, 1, 2, 3, 8, 9, 10, 11);
            b2 = __builtin_shufflevector(q2, q6, 0, 1, 2, 3, 8, 9, 10, 11);
            a1 = __builtin_shufflevector(q3, q7, 0, 1, 2, 3, 8, 9, 10, 11);
            a2 = __builtin_shufflevector(q0, q4, 4, 5, 6, 7, 12, 13, 14, 15);
            z1 = __builtin_shufflevector(q1, q5, 4, 5, 6, 7, 12, 13, 14, 15);
            z2 = __builtin_shufflevector(q2, q6, 4, 5, 6, 7, 12, 13, 14, 15);
            offset = __builtin_shufflevector(q3, q7, 4, 5, 6, 7, 12, 13, 14, 15);
        }
    }

    /// Writes the lanes' state words back into the sections they were loaded from, each
    /// section's two words as one pair.
    [[gnu::always_inline]] void storeState(const std::array<Biquad*, Lanes>& sections) const noexcept
    {
        if constexpr (Lanes == 4)
        {
            storePairs(sections[0], sections[1], __builtin_shufflevector(z1, z2, 0, 4, 1, 5));
            storePairs(sections[2], sections[3], __builtin_shufflevector(z1, z2, 2, 6, 3, 7));
        }
        else
        {
            const Float front = __builtin_shufflevector(z1, z2, 0, 8, 1, 9, 4, 12, 5, 13);
            const Float back = __builtin_shufflevector(z1, z2, 2, 10, 3, 11, 6, 14, 7, 15);
            storePairs(sections[0], sections[1], __builtin_shufflevector(front, front, 0, 1, 2, 3));
            storePairs(sections[2], sections[3], __builtin_shufflevector(back, back, 0, 1, 2, 3));
            storePairs(sections[4], sections[5], __builtin_shufflevector(front, front, 4, 5, 6, 7));
            storePairs(sections[6], sections[7], __builtin_shufflevector(back, back, 4, 5, 6, 7));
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
        Float sum{};
        addStateDifferences(sum);
        return finiteSum(sum);
    }

    /// Adds z - z of both state words to sum: +0 for a finite word and NaN otherwise, and a
    /// NaN stays through any later sum, so the words of many sections are checked at once by
    /// one finiteSum.
    [[gnu::always_inline]] void addStateDifferences(Float& sum) const noexcept { sum += (z1 - z1) + (z2 - z2); }

    /// True when sum (of addStateDifferences) met only finite state words.
    [[gnu::always_inline]] static bool finiteSum(const Float& sum) noexcept
    {
        return !tarvesh::dsp::VectorWidth<Lanes>::any(sum != sum);
    }

    /// Takes other's coefficients and denormal offset, keeping this section's state.
    [[gnu::always_inline]] void takeCoefficientsOf(const BiquadLanesOf& other) noexcept
    {
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
        a1 = other.a1;
        a2 = other.a2;
        offset = other.offset;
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

    static_assert(std::is_standard_layout_v<Biquad>);
    static_assert(offsetof(Biquad, b0) == 0 && offsetof(Biquad, b1) == 1 * sizeof(float) &&
                      offsetof(Biquad, b2) == 2 * sizeof(float) &&
                      offsetof(Biquad, a1) == 3 * sizeof(float) && offsetof(Biquad, a2) == 4 * sizeof(float) &&
                      offsetof(Biquad, z1) == 5 * sizeof(float) && offsetof(Biquad, z2) == 6 * sizeof(float) &&
                      offsetof(Biquad, denormalOffset) == 7 * sizeof(float),
                  "a section's first eight words are the ones the lanes take, in this order");

    typedef float WordPair __attribute__((vector_size(8)));

    static const unsigned char* wordsOf(const Biquad* section) noexcept
    {
        return reinterpret_cast<const unsigned char*>(section);
    }

    /// Four words of section from word `first` on.
    [[gnu::always_inline]] static Float4 rowOf(const Biquad* section, int first) noexcept
    {
        Float4 row;
        std::memcpy(&row, wordsOf(section) + first * static_cast<int>(sizeof(float)), sizeof row);
        return row;
    }

    /// The four rows r0..r3 as columns c0..c3.
    [[gnu::always_inline]] static void transposed(Float4 r0, Float4 r1, Float4 r2, Float4 r3, Float4& c0, Float4& c1,
                                                  Float4& c2, Float4& c3) noexcept
    {
        const Float4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
        const Float4 t1 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
        const Float4 t2 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
        const Float4 t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
        c0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
        c1 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
        c2 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
        c3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
    }

    /// pairs = { z1, z2 of first, z1, z2 of second } into those sections.
    [[gnu::always_inline]] static void storePairs(Biquad* first, Biquad* second, Float4 pairs) noexcept
    {
        const WordPair a = __builtin_shufflevector(pairs, pairs, 0, 1);
        const WordPair b = __builtin_shufflevector(pairs, pairs, 2, 3);
        std::memcpy(reinterpret_cast<unsigned char*>(first) + offsetof(Biquad, z1), &a, sizeof a);
        std::memcpy(reinterpret_cast<unsigned char*>(second) + offsetof(Biquad, z1), &b, sizeof b);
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
