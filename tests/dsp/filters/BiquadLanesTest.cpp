/*
 * Checks that BiquadLanes, which advances four biquad sections at once in one Float4 step, gives
 * the same bits as the scalar Biquad. Each test loads the lanes in one of two ways: from prepared
 * Biquad objects through load, or from coefficients through loadLane. It then feeds matching
 * inputs to the lanes and to scalar references, and compares output, z1 and z2 bit for bit after
 * every sample. The inputs mix noise, runs of exact zeros, tiny values, near-overflow values and
 * non-finite values. This exercises both the normal recursion and the paths that clear or keep a
 * broken state. The unguarded step variants are judged against the guarded ones.
 */
#include "dsp/filters/BiquadLanes.h"

#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace tarvesh::filters
{
namespace
{
// Compares raw bytes instead of using ==. This lets a NaN result match a NaN with the same bits,
// and it catches a sign flip between -0.0 and +0.0, which == treats as equal.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Builds one scalar section at a fixed 48 kHz rate from mode, centre frequency, Q and gain.
Biquad makeSection(Biquad::Mode mode, double f0Hz, double q, double gainDb)
{
    Biquad b;
    b.prepare({ 48000.0 });
    b.setParams({ mode, f0Hz, q, gainDb });
    return b;
}

TEST(BiquadLanes, FourLanesGiveTheBitsOfFourSections)
{
    // Three designed sections plus a default one. The peak lane uses +36 dB, the largest gain the
    // scalar tests let a section store, so that lane is the first to meet overflow.
    std::array<Biquad, 4> scalar{ makeSection(Biquad::Mode::LowPass, 250.0, 0.7071067811865476, 0.0),
                                  makeSection(Biquad::Mode::HighPass, 250.0, 0.7071067811865476, 0.0),
                                  makeSection(Biquad::Mode::Peak, 3000.0, 2.0, 36.0), Biquad{} };
    scalar[3].applyFallbackBypass(); // an identity lane without denormal offset
    BiquadLanes lanes;
    // The scalar sections keep running on their own after this. Any difference in the lanes'
    // arithmetic therefore shows up as diverging output or state.
    lanes.load({ &scalar[0], &scalar[1], &scalar[2], &scalar[3] });

    // Music, silence (exact zeros must stay exact), tiny values, overflow and non-finite input.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> signal;
    for (int i = 0; i < 400; ++i)
        signal.push_back(noise(rng));
    signal.insert(signal.end(), 300, 0.0f);
    // Each special value is repeated three times so that it reaches both state words. The recovery
    // samples after it are compared as well.
    for (float special :
         { 1.0e-30f, -0.0f, 3.0e38f, -3.0e38f, std::numeric_limits<float>::quiet_NaN(),
           std::numeric_limits<float>::infinity(), 0.5f, -std::numeric_limits<float>::infinity() })
        signal.insert(signal.end(), 3, special);
    for (int i = 0; i < 100; ++i)
        signal.push_back(noise(rng));

    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        // Each lane gets its own input so lanes cannot hide each other's faults.
        const float x[4] = { signal[i], -signal[i], signal[(i * 7) % signal.size()], signal[i] * 0.5f };
        const BiquadLanes::Float4 y = lanes.step(BiquadLanes::Float4{ x[0], x[1], x[2], x[3] });
        for (int lane = 0; lane < 4; ++lane)
        {
            Biquad& s = scalar[static_cast<std::size_t>(lane)];
            // The scalar section advances exactly one sample per loop pass, keeping it in lockstep
            // with the one lane step above.
            const float expected = s.processSample(x[lane]);
            ASSERT_TRUE(sameBits(y[lane], expected)) << "sample " << i << " lane " << lane;
            // State is checked as well, because a state that drifts while outputs still agree
            // would only show in later samples.
            ASSERT_TRUE(sameBits(lanes.z1[lane], s.z1)) << "sample " << i << " lane " << lane;
            ASSERT_TRUE(sameBits(lanes.z2[lane], s.z2)) << "sample " << i << " lane " << lane;
        }
    }
}

TEST(BiquadLanes, StepsWithoutOffsetGiveTheBitsOfTheScalarStep)
{
    const std::array<Biquad::Coefficients, 4> coefficients{
        Biquad::designNormalized(Biquad::Mode::LowPass, 7000.0, 48000.0, 2.562915, 0.0),
        Biquad::designNormalized(Biquad::Mode::HighShelf, 8000.0, 48000.0, 0.7071067811865476, 14.5),
        Biquad::designNormalized(Biquad::Mode::Peak, 6500.0, 48000.0, 1.0, -4.0), Biquad::Coefficients{}
    };
    // Reference state per lane, updated in place by the static scalar step.
    std::array<float, 4> z1{}, z2{};
    BiquadLanes lanes;
    // Every lane starts from zero state. Lane 3 gets default-constructed Coefficients.
    for (int lane = 0; lane < 4; ++lane)
        lanes.loadLane(lane, coefficients[static_cast<std::size_t>(lane)], 0.0f, 0.0f);

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> signal;
    for (int i = 0; i < 300; ++i)
        signal.push_back(noise(rng));
    signal.insert(signal.end(), 200, 0.0f);
    // 1e-38 lies below FLT_MIN, so it adds a subnormal input that the offset-free step must handle
    // the same way in both forms.
    for (float special : { -0.0f, 3.0e38f, std::numeric_limits<float>::quiet_NaN(), 0.25f,
                           -std::numeric_limits<float>::infinity(), 1.0e-38f })
        signal.insert(signal.end(), 3, special);
    for (int i = 0; i < 100; ++i)
        signal.push_back(noise(rng));

    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        // Lane 2 walks the signal with stride 5 modulo its length, so its special values fall at
        // other samples than the other lanes'.
        const float x[4] = { signal[i], -signal[i], signal[(i * 5) % signal.size()], signal[i] * 0.25f };
        const BiquadLanes::Float4 y = lanes.stepWithoutOffset(BiquadLanes::Float4{ x[0], x[1], x[2], x[3] });
        for (std::size_t lane = 0; lane < 4; ++lane)
        {
            const float expected = Biquad::stepWithoutOffset(x[lane], coefficients[lane], z1[lane], z2[lane]);
            ASSERT_TRUE(sameBits(y[static_cast<int>(lane)], expected)) << "sample " << i << " lane " << lane;
            ASSERT_TRUE(sameBits(lanes.z1[static_cast<int>(lane)], z1[lane])) << "sample " << i;
            ASSERT_TRUE(sameBits(lanes.z2[static_cast<int>(lane)], z2[lane])) << "sample " << i;
        }
    }
}

TEST(BiquadLanes, NonFiniteStateIsClearedLikeTheScalarStep)
{
    Biquad section = makeSection(Biquad::Mode::LowPass, 1000.0, 0.7071067811865476, 0.0);
    section.z2 = std::numeric_limits<float>::infinity();
    BiquadLanes lanes;
    // The same section is loaded four times. Load reads its infinite z2 before the scalar
    // processSample below runs.
    lanes.load({ &section, &section, &section, &section });
    const BiquadLanes::Float4 y = lanes.step(BiquadLanes::Float4{ 0.5f, 0.5f, 0.5f, 0.5f });
    // The scalar step clears the infinite state and returns 0. The lanes must do the same in every
    // lane.
    EXPECT_EQ(section.processSample(0.5f), 0.0f);
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(y[lane], 0.0f);
        EXPECT_EQ(lanes.z1[lane], 0.0f);
        EXPECT_EQ(lanes.z2[lane], 0.0f);
    }

    std::array<Biquad, 4> targets{};
    // storeState writes the lane state back into Biquad objects. Target 2 must receive the cleared
    // z1.
    lanes.storeState({ &targets[0], &targets[1], &targets[2], &targets[3] });
    EXPECT_EQ(targets[2].z1, 0.0f);
}

TEST(BiquadLanes, UnguardedStepsEqualGuardedOnesUntilANonFiniteValueWhichStaysInTheState)
{
    // Lane 3 is all zeros (an unused lane: 0 times infinity must still leave a non-finite word).
    const std::array<Biquad::Coefficients, 4> coefficients{
        Biquad::designNormalized(Biquad::Mode::LowPass, 7000.0, 48000.0, 2.562915, 0.0),
        Biquad::designNormalized(Biquad::Mode::HighShelf, 8000.0, 48000.0, 0.7071067811865476, 14.5),
        Biquad::designNormalized(Biquad::Mode::Peak, 6500.0, 48000.0, 1.0, -4.0),
        Biquad::Coefficients{ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The special value multiplies inputs 250 to 252. 3e38 times noise below 1 stays finite but
    // can overflow once the section gains act on it.
    for (const float special : { nan, inf, -inf, 3.0e38f })
    {
        BiquadLanes guarded;
        BiquadLanes unguarded;
        for (int lane = 0; lane < 4; ++lane)
        {
            guarded.loadLane(lane, coefficients[static_cast<std::size_t>(lane)], 0.0f, 0.0f);
            unguarded.loadLane(lane, coefficients[static_cast<std::size_t>(lane)], 0.0f, 0.0f);
        }
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        // Becomes true at the first sample where either lane set shows a non-finite output in
        // lanes 0 to 2, or reports a non-finite state. From there on the guarded and unguarded
        // states are allowed to differ, so the bit comparison stops.
        bool met = false;
        for (int i = 0; i < 600; ++i)
        {
            float x = noise(rng);
            if (i >= 250 && i < 253)
                x = x * special;
            const BiquadLanes::Float4 in{ x, -x, 0.5f * x, x };
            const BiquadLanes::Float4 a = guarded.stepWithoutOffset(in);
            const BiquadLanes::Float4 b = unguarded.stepWithoutOffsetUnguarded(in);
            met = met || !std::isfinite(a[0] + a[1] + a[2]) || !std::isfinite(b[0] + b[1] + b[2]) ||
                  !guarded.stateFinite() || !unguarded.stateFinite();
            if (!met)
            {
                for (int lane = 0; lane < 4; ++lane)
                {
                    ASSERT_TRUE(sameBits(a[lane], b[lane])) << "sample " << i;
                    ASSERT_TRUE(sameBits(guarded.z1[lane], unguarded.z1[lane])) << "sample " << i;
                    ASSERT_TRUE(sameBits(guarded.z2[lane], unguarded.z2[lane])) << "sample " << i;
                }
            }
            // The guarded lanes must report a finite state at every sample, including those that
            // carry the special value.
            EXPECT_TRUE(guarded.stateFinite()) << "sample " << i;
        }
        // Every special value overflows a section somewhere; the unguarded state keeps it.
        EXPECT_TRUE(met);
        // After 347 further finite samples, the unguarded state still reports non-finite. Finite
        // input does not wash a NaN or infinity out of the recursion.
        EXPECT_FALSE(unguarded.stateFinite()) << special;
    }
}

TEST(BiquadLanes, TheStepOnSignalGivesTheBitsOfTheStepWhileNoInputIsZero)
{
    // Inputs of every size down to the smallest subnormal, never +0 or -0; the states start at 0
    // so that tiny inputs leave outputs of exactly 0 in the low-pass lanes.
    const std::array<Biquad, 4> sections{ makeSection(Biquad::Mode::LowPass, 40.0, 0.7071067811865476, 0.0),
                                          makeSection(Biquad::Mode::HighPass, 40.0, 0.7071067811865476, 0.0),
                                          makeSection(Biquad::Mode::LowPass, 9000.0, 0.7071067811865476, 0.0),
                                          makeSection(Biquad::Mode::AllPass, 900.0, 0.7071067811865476, 0.0) };
    // Both lane sets start from the same sections. step is the reference and stepUnguardedOnSignal
    // the variant under test.
    BiquadLanes reference;
    BiquadLanes onSignal;
    reference.load({ &sections[0], &sections[1], &sections[2], &sections[3] });
    onSignal.load({ &sections[0], &sections[1], &sections[2], &sections[3] });
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(0.1f, 1.0f);
    const float smallest = std::numeric_limits<float>::denorm_min();
    for (int i = 0; i < 2000; ++i)
    {
        // Samples 0 to 49 are exactly plus or minus denorm_min. Samples up to 499 are noise in
        // [0.1, 1) scaled by 1e-30. The rest are full-scale noise.
        const float scale = i < 50 ? smallest : (i < 500 ? 1.0e-30f : 1.0f);
        const float sign = (i % 3 == 0) ? -1.0f : 1.0f;
        const float x = i < 50 ? sign * scale : sign * scale * noise(rng);
        // Half of denorm_min rounds to 0 in float, so for lane 3 the unhalved x is used. This
        // keeps every lane input nonzero, which is the condition under which the two steps must
        // agree.
        const BiquadLanes::Float4 in{ x, -x, x, 0.5f * x == 0.0f ? x : 0.5f * x };
        const BiquadLanes::Float4 a = reference.step(in);
        const BiquadLanes::Float4 b = onSignal.stepUnguardedOnSignal(in);
        for (int lane = 0; lane < 4; ++lane)
        {
            ASSERT_TRUE(sameBits(a[lane], b[lane])) << "sample " << i << " lane " << lane;
            ASSERT_TRUE(sameBits(reference.z1[lane], onSignal.z1[lane])) << "sample " << i;
            ASSERT_TRUE(sameBits(reference.z2[lane], onSignal.z2[lane])) << "sample " << i;
        }
    }
}
} // namespace
} // namespace tarvesh::filters
