/*
 * Checks that VrelBallisticsLanes::advance, which runs several VrelBallisticsWrapper stages in one
 * call, gives the same gain, attack-trace and release-trace samples and the same lane state, bit
 * for bit, as each stage's own processBlock. Random programmes from makeFeed or makeQuietRunFeed
 * drive pairs of stages prepared and set alike. expectBitIdentical walks each pair through
 * random-length blocks: the reference stage gets the block directly, and its twin gets it through
 * a list of Lanes::Signal entries. After every block it compares every output sample and, through
 * firstDifference, every lane-state field. Parameterised tests repeat this for each tier in
 * kVectorTiers the machine runs, varying codes, rates, caches, denormal flushing, state touched
 * between blocks and signals the batch cannot take. One plain test compares the four-wide
 * coefficient helper with the scalar one.
 */
#include "dsp/CpuFeatures.h"
#include "dsp/ScopedDenormalFlush.h"
#include "engine/lane_compressor/ballistics/VrelBallisticsLanes.h"

#include "support/NonFiniteFloats.h"
#include "support/WideVectorRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using Stage = VrelBallisticsWrapper;
using Lanes = VrelBallisticsLanes;

// A value below the smallest normal float, used among the hostile inputs and times.
constexpr float kDenormal = 1.0e-40f;
// Codes per setting: a code pair c packs attack c / kCodes and release c % kCodes, so 0..48 covers
// all 7 × 7 pairs; for example 23 is attack 3, release 2.
constexpr int kCodes = 7;

/// Bitwise equality, so NaN equals the same NaN and -0 differs from +0.
bool same(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Serves any double-typed lane-state field, picked by overload inside KBC_SAME, comparing all 64
// bits.
bool same(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

/// Every field of two lane states, bit for bit; names the first that differs.
std::string firstDifference(const Stage::LaneState& a, const Stage::LaneState& b)
{
// KBC_SAME compares float or double fields through same; KBC_EQUAL uses != for counters and flags.
// Each returns the field's name as soon as it differs, so the first mismatch in this order is the
// one reported.
#define KBC_SAME(field)                                                                                                \
    if (!same(a.field, b.field))                                                                                       \
        return #field;
#define KBC_EQUAL(field)                                                                                               \
    if (a.field != b.field)                                                                                            \
        return #field;
    // Checked in this fixed order; an empty string comes back only when all fields agree, and any
    // LaneState field not listed here is not compared.
    KBC_SAME(laneRate)
    KBC_SAME(autoSmoothCoeff)
    KBC_SAME(autoAttackMs)
    KBC_SAME(autoReleaseS)
    KBC_SAME(gainDb)
    KBC_EQUAL(deepHoldSamples)
    KBC_SAME(slowGainDb)
    KBC_EQUAL(slowGainPrimed)
    KBC_SAME(releaseBaseS)
    KBC_SAME(fastEnvDb)
    KBC_SAME(shapeEnvDb)
    KBC_SAME(punchFloorDb)
    KBC_SAME(peakEnvDb)
    KBC_SAME(peakEnvSlowDb)
    KBC_EQUAL(punchSamples)
    KBC_EQUAL(punchArmed)
    KBC_SAME(crestSumSquares)
    KBC_SAME(crestPeak)
    KBC_EQUAL(crestCount)
    KBC_SAME(recoveryGainDb)
    KBC_SAME(envDb)
    KBC_SAME(lastOutputDb)
    KBC_EQUAL(quietSamples)
    KBC_EQUAL(recoverySamples)
    KBC_EQUAL(deepAttackActive)
    KBC_EQUAL(lowCrestSignal)
    KBC_EQUAL(lowCrestProgram)
    KBC_EQUAL(mediumCrestProgram)
    KBC_EQUAL(highCrestProgram)
    KBC_EQUAL(heavyReductionSeen)
    KBC_EQUAL(recoveryActive)
    KBC_EQUAL(recoveryUsesHeavy)
    KBC_SAME(autoAttackAlpha.seconds)
    KBC_SAME(autoAttackAlpha.alpha)
    KBC_SAME(releaseAlpha.seconds)
    KBC_SAME(releaseAlpha.alpha)
#undef KBC_SAME
#undef KBC_EQUAL
    return {};
}

/// One stage's inputs over the whole run.
struct Feed
{
    // Five parallel arrays, one value per sample each, all trimmed to the same length n before
    // they are returned.
    std::vector<float> staticGainDb, detectorLevelDb, referenceLevelDb, peakLevelDb, peakGainDb;
};

/// Hostile and musical stretches: loud onsets with flat or spiky peaks (crest classes, punch),
/// long quiet passages (recovery), silence, deep steps, and non-finite, huge and denormal values.
Feed makeFeed(std::mt19937& random, int n, int excessSamples, bool gentle)
{
    // Samples are appended to all five arrays together, stretch by stretch, so the arrays stay
    // equal in length.
    Feed f;
    // A long detector excess first drives the automatic attack law down to its floor.
    for (int j = 0; j < std::min(excessSamples, n); ++j)
    {
        // Constant over the excess: a 5 dB detector against a -20 dB reference with -5 dB static
        // gain; std::min keeps the excess within n.
        f.staticGainDb.push_back(-5.0f);
        f.detectorLevelDb.push_back(5.0f);
        f.referenceLevelDb.push_back(-20.0f);
        f.peakLevelDb.push_back(-10.0f);
        f.peakGainDb.push_back(-5.0f);
    }
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> length(20, 1500);
    std::uniform_int_distribution<int> longLength(1500, 24000); // slow envelopes settle
    // Nine hostile values, matching the 0..8 index drawn in pickHostile.
    const float hostile[] = { kNaN, kInf, -kInf, 1.0e30f, -1.0e30f, kDenormal, -kDenormal, 0.0f, -0.0f };
    const auto pickHostile = [&] { return hostile[std::uniform_int_distribution<int>(0, 8)(random)]; };

    while (static_cast<int>(f.staticGainDb.size()) < n)
    {
        // On average one stretch in five runs 1500..24000 samples, the rest 20..1500; the last
        // stretch may overshoot n and is cut off by the resize below.
        const int stretch = unit(random) < 0.2f ? longLength(random) : length(random);
        // Gentle runs draw kind twice: an even first draw makes the stretch quiet (kind 1),
        // otherwise a second draw picks any kind, so about half the gentle stretches are quiet.
        // Without gentle the && skips the first draw, one draw picks 0..9, and 7..9 all fall to
        // the default case.
        const int k = gentle && (kind(random) % 2 == 0) ? 1 : kind(random);
        // Fixed per stretch: depth is 0 to -5 dB when gentle and 0 to -40 dB otherwise; level is 0
        // to -6 dB.
        const float depth = (gentle ? -5.0f : -40.0f) * unit(random);
        const float level = -6.0f * unit(random);
        for (int j = 0; j < stretch; ++j)
        {
            // Defaults for each sample: gain jitters up to 2 dB above depth, detector and
            // reference span level-20 to level+20 dB, and peakGain sits up to 1 dB above gain. The
            // cases below override some of these.
            float gain = depth + 2.0f * unit(random);
            float detector = level - 20.0f + 40.0f * unit(random);
            float reference = level - 20.0f + 40.0f * unit(random);
            float peak = level;
            float peakGain = gain + unit(random);
            switch (k)
            {
            case 0: // silence
                gain = 0.0f;
                peak = -120.0f;
                peakGain = 0.0f;
                detector = -120.0f;
                reference = -120.0f;
                break;
            case 1: // quiet but not silent
                gain = -unit(random);
                peak = -90.0f + 5.0f * unit(random);
                peakGain = gain;
                break;
            case 2: // spiky loud onset: high crest
                // One sample in 97 peaks at -1 dB over a floor of -40 to -50 dB.
                peak = (j % 97 == 0) ? -1.0f : -40.0f - 10.0f * unit(random);
                break;
            case 3: // flat loud onset: low crest
                peak = -3.0f;
                gain = depth;
                break;
            case 4: // hostile values everywhere
                // Gentle runs keep the defaults here, so a gentle feed never holds a hostile
                // value.
                if (gentle)
                    break;
                // Each of the five inputs is replaced independently, with probability 0.3.
                gain = unit(random) < 0.3f ? pickHostile() : gain;
                detector = unit(random) < 0.3f ? pickHostile() : detector;
                reference = unit(random) < 0.3f ? pickHostile() : reference;
                peak = unit(random) < 0.3f ? pickHostile() : peak;
                peakGain = unit(random) < 0.3f ? pickHostile() : peakGain;
                break;
            case 5: // deep step
                gain = gentle ? -6.0f : -35.0f;
                peakGain = gain;
                peak = 0.0f;
                break;
            case 6: // light reduction, medium crest
                gain = -0.3f * unit(random);
                // One sample in 13 peaks at -2 dB above a floor near -14 dB.
                peak = (j % 13 == 0) ? -2.0f : -14.0f + unit(random);
                break;
            default: // random programme
                peak = -100.0f + 100.0f * unit(random);
                break;
            }
            f.staticGainDb.push_back(gain);
            f.detectorLevelDb.push_back(detector);
            f.referenceLevelDb.push_back(reference);
            f.peakLevelDb.push_back(peak);
            f.peakGainDb.push_back(peakGain);
        }
    }
    // Cuts the overshoot of the last stretch. An excess longer than n is already capped above, so
    // every array ends with exactly n samples.
    for (auto* v : { &f.staticGainDb, &f.detectorLevelDb, &f.referenceLevelDb, &f.peakLevelDb, &f.peakGainDb })
        v->resize(static_cast<std::size_t>(n));
    return f;
}

/// Compressed programme whose peak level dips below -80 dB now and then (single samples, as at
/// zero crossings, and runs one or two samples short of, at or just past the crest window at
/// every rate: 221, 240, 480 and 960 samples), with NaN, -80 dB (not quiet), denormal and silent
/// peaks among them, so that a quiet stretch may complete or end anywhere in a block or across
/// its edge; a loud stretch first completes every crest window.
Feed makeQuietRunFeed(std::mt19937& random, int n)
{
    Feed f;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Run lengths sit one or two short of, at, and one past each window size named above (221,
    // 240, 480, 960), plus runs of 1..3 samples; the 19 entries match the 0..18 index below.
    const int runs[] = { 1, 2, 3, 219, 220, 221, 222, 238, 239, 240, 241, 478, 479, 480, 481, 958, 959, 960, 961 };
    // Peaks below -80 dB make the quiet set. The odd set includes NaN and -80 dB itself, which the
    // comment above treats as not quiet.
    const float quietPeaks[] = { -90.0f, -80.5f, -120.0f, -kInf, -1.0e30f };
    const float oddPeaks[] = { kNaN, -80.0f, kDenormal, -kDenormal, 0.0f, -35.0f, kInf };
    std::uniform_int_distribution<int> gap(1, 3000);
    // 2000 loud samples first, with peaks between -3 and -23 dB, longer than the largest window of
    // 960, so every crest window fills before any quiet run.
    for (int j = 0; j < 2000; ++j)
    {
        f.staticGainDb.push_back(-10.0f * unit(random));
        f.detectorLevelDb.push_back(-5.0f);
        f.referenceLevelDb.push_back(-10.0f);
        f.peakLevelDb.push_back(-3.0f - 20.0f * unit(random));
        f.peakGainDb.push_back(f.staticGainDb.back() - 1.0f);
    }
    while (static_cast<int>(f.staticGainDb.size()) < n)
    {
        // Loud, compressed programme with single quiet or odd samples...
        const int loud = gap(random);
        for (int j = 0; j < loud; ++j)
        {
            // About 5% of loud samples take a quiet peak and 2% an odd one; the rest peak between
            // 0 and -30 dB. The detector follows the same peak.
            const float draw = unit(random);
            float peak = -30.0f * unit(random);
            if (draw < 0.05f)
                peak = quietPeaks[std::uniform_int_distribution<int>(0, 4)(random)];
            else if (draw < 0.07f)
                peak = oddPeaks[std::uniform_int_distribution<int>(0, 6)(random)];
            // The product of two uniforms biases the gain toward light reduction, within 0 to -25
            // dB.
            const float gain = -25.0f * unit(random) * unit(random);
            f.staticGainDb.push_back(gain);
            f.detectorLevelDb.push_back(peak);
            f.referenceLevelDb.push_back(-12.0f);
            f.peakLevelDb.push_back(peak);
            f.peakGainDb.push_back(gain - unit(random));
        }
        // ...then a quiet run near a crest window's length.
        const int run = runs[std::uniform_int_distribution<int>(0, 18)(random)];
        // Within a run the detector and reference sit at -100 dB and peakGain at 0 dB, with at
        // most 0.5 dB of static gain.
        for (int j = 0; j < run; ++j)
        {
            f.staticGainDb.push_back(-0.5f * unit(random));
            f.detectorLevelDb.push_back(-100.0f);
            f.referenceLevelDb.push_back(-100.0f);
            f.peakLevelDb.push_back(quietPeaks[std::uniform_int_distribution<int>(0, 4)(random)]);
            f.peakGainDb.push_back(0.0f);
        }
    }
    for (auto* v : { &f.staticGainDb, &f.detectorLevelDb, &f.referenceLevelDb, &f.peakLevelDb, &f.peakGainDb })
        v->resize(static_cast<std::size_t>(n));
    return f;
}

struct Outputs
{
    // One stage's three output arrays, each n samples long: gain, attack trace and release trace.
    std::vector<float> gainDb, attackMs, releaseS;
};

Stage::Params codes(int attack, int release)
{
    // Casts without range checks, so the callers decide which code values reach setParams.
    return { static_cast<Stage::AttackSetting>(attack), static_cast<Stage::ReleaseSetting>(release) };
}

/// Runs `count` stages over n samples in blocks, the reference one by one through processBlock
/// and the other through VrelBallisticsLanes, and compares every sample, trace and lane state.
/// With quietRuns the stages get makeQuietRunFeed's programme instead of makeFeed's. With a
/// cache the batches keep their constants in it from block to block, and now and then the
/// signals come in another order.
void expectBitIdentical(const std::vector<int>& codePairs, unsigned seed, bool changeCodes, int n = 12000,
                        int excessSamples = 0, bool gentle = false, bool quietRuns = false,
                        Lanes::ConstantsCache* cache = nullptr)
{
    // One generator draws the rates, feeds, block sizes and events, so a seed replays the whole
    // run.
    std::mt19937 random(seed);
    const int count = static_cast<int>(codePairs.size());
    // Each stage gets its own rate from these five, 8 kHz among them.
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0, 8000.0 };
    std::vector<Stage> reference(static_cast<std::size_t>(count));
    std::vector<Stage> batched(static_cast<std::size_t>(count));
    std::vector<Feed> feeds;
    std::vector<Outputs> expected(static_cast<std::size_t>(count));
    std::vector<Outputs> actual(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
    {
        const auto at = static_cast<std::size_t>(k);
        const double rate = rates[std::uniform_int_distribution<int>(0, 4)(random)];
        const int code = codePairs[at];
        // Reference and twin are prepared and set alike, so they start from the same state; the
        // blocks drawn below never exceed the 1024 given here.
        for (Stage* s : { &reference[at], &batched[at] })
        {
            s->prepare(rate, 1024, 1);
            s->setParams(codes(code / kCodes, code % kCodes));
        }
        feeds.push_back(quietRuns ? makeQuietRunFeed(random, n) : makeFeed(random, n, excessSamples, gentle));
        // The output arrays are sized in full up front; each block writes its slice at offset
        // start.
        for (Outputs* o : { &expected[at], &actual[at] })
            *o = { std::vector<float>(n), std::vector<float>(n), std::vector<float>(n) };
    }

    std::uniform_int_distribution<int> blockSize(1, 1024);
    for (int start = 0; start < n;)
    {
        // Block lengths are 1..1024, and the last one is clipped to what remains of n.
        const int block = std::min(blockSize(random), n - start);
        // When changeCodes is set, one block in four gives one random stage new codes. Both twins
        // get them at once, so they stay comparable.
        if (changeCodes && std::uniform_int_distribution<int>(0, 3)(random) == 0)
        {
            const int k = std::uniform_int_distribution<int>(0, count - 1)(random);
            const auto p = codes(std::uniform_int_distribution<int>(0, 7)(random),
                                 std::uniform_int_distribution<int>(0, 7)(random));
            reference[static_cast<std::size_t>(k)].setParams(p);
            batched[static_cast<std::size_t>(k)].setParams(p);
        }
        // One block in ten, every stage in both sets first observes 1..4000 samples of digital
        // silence or of subthreshold programme, the same choice for all.
        if (std::uniform_int_distribution<int>(0, 9)(random) == 0)
        {
            const int quiet = std::uniform_int_distribution<int>(1, 4000)(random);
            const bool silent = std::uniform_int_distribution<int>(0, 1)(random) == 0;
            for (auto* stages : { &reference, &batched })
                for (Stage& s : *stages)
                    silent ? s.observeDigitalSilence(quiet) : s.observeSubthresholdProgram(quiet);
        }

        // Each twin's Signal reads the same input slices as the reference and writes into actual,
        // so only the path through the lanes differs.
        std::vector<Lanes::Signal> signals;
        for (int k = 0; k < count; ++k)
        {
            const auto at = static_cast<std::size_t>(k);
            const Feed& f = feeds[at];
            const auto from = static_cast<std::size_t>(start);
            // processBlock takes arrays of channel pointers; each holds one pointer, matching the
            // channel count 1 passed beside them.
            const float* staticIn[1] = { f.staticGainDb.data() + from };
            const float* detectorIn[1] = { f.detectorLevelDb.data() + from };
            const float* referenceIn[1] = { f.referenceLevelDb.data() + from };
            const float* peakLevelIn[1] = { f.peakLevelDb.data() + from };
            const float* peakGainIn[1] = { f.peakGainDb.data() + from };
            float* gainOut[1] = { expected[at].gainDb.data() + from };
            float* attackOut[1] = { expected[at].attackMs.data() + from };
            float* releaseOut[1] = { expected[at].releaseS.data() + from };
            reference[at].processBlock({ staticIn, detectorIn, referenceIn, 1, peakLevelIn, peakGainIn },
                                       { gainOut, attackOut, releaseOut, 1 }, block, Stage::AdvancePolicy::Advance);
            signals.push_back({ &batched[at], staticIn[0], detectorIn[0], referenceIn[0], peakLevelIn[0], peakGainIn[0],
                                actual[at].gainDb.data() + from, actual[at].attackMs.data() + from,
                                actual[at].releaseS.data() + from });
        }
        // With a cache, one block in eight rotates the list by one, so each stage reaches advance
        // at a different position than before.
        if (cache != nullptr && std::uniform_int_distribution<int>(0, 7)(random) == 0)
            std::rotate(signals.begin(), signals.begin() + 1, signals.end());
        // All twins advance in one call, after every reference stage has processed the same block.
        Lanes::advance(signals.data(), count, block, cache);

        for (int k = 0; k < count; ++k)
        {
            const auto at = static_cast<std::size_t>(k);
            for (int j = start; j < start + block; ++j)
            {
                const auto s = static_cast<std::size_t>(j);
                // ASSERT_TRUE leaves expectBitIdentical at the first mismatch, so the message
                // names that first stage and sample; the calling test then goes on to its next
                // call.
                ASSERT_TRUE(same(expected[at].gainDb[s], actual[at].gainDb[s]) &&
                            same(expected[at].attackMs[s], actual[at].attackMs[s]) &&
                            same(expected[at].releaseS[s], actual[at].releaseS[s]))
                    << "stage " << k << " sample " << j << ": gain " << expected[at].gainDb[s] << " vs "
                    << actual[at].gainDb[s] << ", attack " << expected[at].attackMs[s] << " vs "
                    << actual[at].attackMs[s] << ", release " << expected[at].releaseS[s] << " vs "
                    << actual[at].releaseS[s];
            }
            // State is checked after every block, not only at the end, so a divergence that the
            // outputs would show only later is caught in its own block.
            const std::string differs = firstDifference(reference[at].laneState[0], batched[at].laneState[0]);
            ASSERT_TRUE(differs.empty()) << "stage " << k << " state field " << differs << " after sample "
                                         << start + block;
        }
        start += block;
    }
}

/// Every test runs once per build of the kernels that take the batches (the four-lane groups
/// alone, or eight-lane groups built for AVX2 or for AVX-512), each compared with the stage
/// itself (a build the machine cannot run is skipped).
class VrelBallisticsLanesWidths : public ::testing::TestWithParam<test_support::VectorTier>
{
protected:
    // Skipping here keeps tiers the machine lacks from reporting failures.
    void SetUp() override
    {
        if (!test_support::machineRuns(GetParam()))
            GTEST_SKIP() << "no " << test_support::nameOf(GetParam()) << " on this machine";
    }

private:
    // Built from the parameter together with the fixture, before SetUp runs, and held until the
    // fixture is destroyed.
    test_support::VectorTierScope tier{ GetParam() };
};

// Names each instance after its tier; a value outside the switch falls back to Unknown.
INSTANTIATE_TEST_SUITE_P(VrelBallisticsLanes, VrelBallisticsLanesWidths, ::testing::ValuesIn(test_support::kVectorTiers),
                         [](const ::testing::TestParamInfo<test_support::VectorTier>& tier)
                         {
                             switch (tier.param)
                             {
                             case test_support::VectorTier::FourLanes:
                                 return std::string("FourLanes");
                             case test_support::VectorTier::WideAvx2:
                                 return std::string("EightLanesAvx2");
                             case test_support::VectorTier::WideAvx512:
                                 return std::string("EightLanesAvx512");
                             }
                             return std::string("Unknown");
                         });

TEST_P(VrelBallisticsLanesWidths, EveryCodePairAcrossLanesMatchesTheStageBitForBit)
{
    // Six stages per run as in the lane compressor, the 49 code pairs spread over the lanes.
    for (int first = 0; first < kCodes * kCodes; first += 6)
    {
        // first steps through 0, 6, ..., 48, giving nine runs; the last one wraps modulo 49 to
        // pairs 48, 0, 1, 2, 3, 4. Each run has its own seed and keeps its codes fixed.
        std::vector<int> pairs;
        for (int k = 0; k < 6; ++k)
            pairs.push_back((first + k) % (kCodes * kCodes));
        expectBitIdentical(pairs, 1000u + static_cast<unsigned>(first), false);
    }
}

TEST_P(VrelBallisticsLanesWidths, AnyNumberOfStagesAndChangingCodesMatchTheStageBitForBit)
{
    // Stage counts run from one to kMaxSignals. Pair k of a run is (7·count + 5k) mod 49, so count
    // 2 gives 14 and 19, and codes change between blocks.
    for (int count = 1; count <= Lanes::kMaxSignals; ++count)
    {
        std::vector<int> pairs;
        for (int k = 0; k < count; ++k)
            pairs.push_back((7 * count + 5 * k) % (kCodes * kCodes));
        expectBitIdentical(pairs, 77u + static_cast<unsigned>(count), true);
    }
}

TEST_P(VrelBallisticsLanesWidths, ConstantsKeptBetweenBlocksFollowChangedCodesAndStagesBitForBit)
{
    // One cache through runs of every stage count: codes change between blocks, the stages come
    // in another order now and then, and each run brings new stages.
    Lanes::ConstantsCache cache;
    // The cache outlives each run's stages, so nothing it kept for one run may leak into the next;
    // SCOPED_TRACE tags each failure with its count.
    for (int count = 1; count <= Lanes::kMaxSignals; ++count)
    {
        SCOPED_TRACE(count);
        std::vector<int> pairs;
        for (int k = 0; k < count; ++k)
            pairs.push_back((11 * count + 3 * k) % (kCodes * kCodes));
        // Codes change, 6000 samples, no excess, hostile programme from makeFeed, and the one
        // shared cache.
        expectBitIdentical(pairs, 300u + static_cast<unsigned>(count), true, 6000, 0, false, false, &cache);
    }
}

TEST_P(VrelBallisticsLanesWidths, LaneStateChangedBetweenBlocksWithACacheIsReadAgainBitForBit)
{
    // A cache keeps the lanes' state in its vectors from block to block: a stage whose state
    // changes outside the batch (its own calls, or its fields written) must be read again.
    struct Touch
    {
        const char* name;
        void (*apply)(Stage&, Stage& saved); ///< saved: a slot of the stage's own, kept between touches
    };
    // Each touch is applied identically to a reference stage and to its twin. Every field write is
    // followed by laneStateWritten; the copies and calls further down change state without it.
    const Touch touches[] = {
        { "gain written",
          [](Stage& s, Stage&)
          {
              s.laneState[0].gainDb = -6.0f;
              s.laneStateWritten();
          } },
        { "crest sum written",
          [](Stage& s, Stage&)
          {
              s.laneState[0].crestSumSquares = 1.0e3;
              s.laneStateWritten();
          } },
        { "flag written",
          [](Stage& s, Stage&)
          {
              // Flips the flag whichever way it stood.
              s.laneState[0].heavyReductionSeen = !s.laneState[0].heavyReductionSeen;
              s.laneStateWritten();
          } },
        { "memo written",
          [](Stage& s, Stage&)
          {
              s.laneState[0].releaseAlpha.seconds = kNaN;
              s.laneStateWritten();
          } },
        { "copied over by its own earlier state",
          [](Stage& s, Stage&)
          {
              // Advances the stage by one subthreshold sample, then assigns the copy back, so the
              // stage holds its earlier state again through assignment.
              Stage earlier = s;
              s.observeSubthresholdProgram(1);
              s = earlier;
          } },
        { "assigned a copy taken blocks before",
          [](Stage& s, Stage& saved)
          {
              // The saved slot is default-constructed and unprepared until the first touch stores
              // a copy. So the first touch only saves, and each later touch rolls the stage back
              // to the state of the previous touch.
              const Stage now = s;
              if (saved.isPrepared())
                  s = saved;
              saved = now;
          } },
        { "subthreshold programme", [](Stage& s, Stage&) { s.observeSubthresholdProgram(100); } },
        { "reset", [](Stage& s, Stage&) { s.reset(); } },
        { "digital silence", [](Stage& s, Stage&) { s.observeDigitalSilence(300); } },
    };
    // Three stages and six, each through every touch with a fresh generator, fresh stages and a
    // fresh cache.
    for (const int count : { 3, 6 })
    {
        for (const Touch& touch : touches)
        {
            SCOPED_TRACE(std::string(touch.name) + ", " + std::to_string(count) + " stages");
            std::mt19937 random(4100u + static_cast<unsigned>(count));
            // 60 blocks of 64 samples, so each stage's feed holds 3840 samples.
            constexpr int kBlock = 64;
            constexpr int kBlocks = 60;
            std::vector<Stage> reference(static_cast<std::size_t>(count));
            std::vector<Stage> batched(static_cast<std::size_t>(count));
            std::vector<Stage> savedReference(static_cast<std::size_t>(count));
            std::vector<Stage> savedBatched(static_cast<std::size_t>(count));
            std::vector<Feed> feeds;
            for (int k = 0; k < count; ++k)
            {
                const auto at = static_cast<std::size_t>(k);
                for (Stage* s : { &reference[at], &batched[at] })
                {
                    s->prepare(48000.0, 512, 1);
                    // For example, stage 1 gets attack 3, release 0, and stage 2 gets attack 6,
                    // release 5.
                    s->setParams(codes((3 * k) % kCodes, (5 * k + 2) % kCodes));
                }
                feeds.push_back(makeFeed(random, kBlock * kBlocks, 0, false));
            }
            // One cache per touch and count, kept across all 60 blocks.
            Lanes::ConstantsCache cache;
            // Per stage: gain, attack trace and release trace of one block, one after the other.
            std::vector<std::vector<float>> expected(static_cast<std::size_t>(count), std::vector<float>(3 * kBlock));
            // The actual buffers start as copies of the expected ones, all zeros.
            std::vector<std::vector<float>> actual = expected;
            for (int block = 0; block < kBlocks; ++block)
            {
                // Touches land on blocks 3, 10, 17, ..., 59, on stage block % count, before that
                // block is processed.
                if (block % 7 == 3)
                {
                    const auto k = static_cast<std::size_t>(block % count);
                    touch.apply(reference[k], savedReference[k]);
                    touch.apply(batched[k], savedBatched[k]);
                }
                std::vector<Lanes::Signal> signals;
                for (int k = 0; k < count; ++k)
                {
                    const auto at = static_cast<std::size_t>(k);
                    const Feed& f = feeds[at];
                    const auto from = static_cast<std::size_t>(block * kBlock);
                    const float* staticIn[1] = { f.staticGainDb.data() + from };
                    const float* detectorIn[1] = { f.detectorLevelDb.data() + from };
                    const float* referenceIn[1] = { f.referenceLevelDb.data() + from };
                    const float* peakLevelIn[1] = { f.peakLevelDb.data() + from };
                    const float* peakGainIn[1] = { f.peakGainDb.data() + from };
                    // Each block overwrites the same per-stage buffer: gain from 0, attack trace
                    // from kBlock, release trace from 2·kBlock.
                    float* out = expected[at].data();
                    float* gainOut[1] = { out };
                    float* attackOut[1] = { out + kBlock };
                    float* releaseOut[1] = { out + 2 * kBlock };
                    reference[at].processBlock({ staticIn, detectorIn, referenceIn, 1, peakLevelIn, peakGainIn },
                                               { gainOut, attackOut, releaseOut, 1 }, kBlock,
                                               Stage::AdvancePolicy::Advance);
                    float* mine = actual[at].data();
                    signals.push_back({ &batched[at], staticIn[0], detectorIn[0], referenceIn[0], peakLevelIn[0],
                                        peakGainIn[0], mine, mine + kBlock, mine + 2 * kBlock });
                }
                // All stages share the cache; the check below covers every value of every stage's
                // buffer.
                Lanes::advance(signals.data(), count, kBlock, &cache);
                for (std::size_t k = 0; k < expected.size(); ++k)
                    for (std::size_t j = 0; j < expected[k].size(); ++j)
                        ASSERT_TRUE(same(expected[k][j], actual[k][j]))
                            << "stage " << k << " value " << j << " of block " << block;
                for (int k = 0; k < count; ++k)
                {
                    const auto at = static_cast<std::size_t>(k);
                    const std::string differs = firstDifference(reference[at].laneState[0], batched[at].laneState[0]);
                    ASSERT_TRUE(differs.empty()) << "stage " << k << " state field " << differs << " after block "
                                                 << block;
                }
            }
        }
    }
}

TEST_P(VrelBallisticsLanesWidths, TheSameSignalsWithAnArrayStageOrBlockLimitChangedBetweenBlocksMatchBitForBit)
{
    // As in the lane compressor, one list of signals over fixed arrays, block after block: a
    // cache that keeps the list must see any address, stage or block limit that changes in it.
    constexpr int kCount = 6;
    constexpr int kBlock = 64;
    constexpr int kBlocks = 24;
    constexpr int kArrays = 8; // the Signal's arrays, in its order
    struct Change
    {
        const char* name;
        int field; ///< the array moved to its other copy (0..7), or -1
        enum Kind
        {
            array,
            shorterBlocks,
            newCodes,
            order,
            otherStage
        } kind;
    };
    // Eight array moves, one per field, then four other changes: twelve cases in all.
    std::vector<Change> changes;
    for (int field = 0; field < kArrays; ++field)
        changes.push_back({ "an array moved", field, Change::array });
    changes.push_back({ "prepared for shorter blocks", -1, Change::shorterBlocks });
    changes.push_back({ "codes changed", -1, Change::newCodes });
    changes.push_back({ "two signals swapped", -1, Change::order });
    changes.push_back({ "another stage", -1, Change::otherStage });

    for (const Change& change : changes)
    {
        SCOPED_TRACE(std::string(change.name) + " " + std::to_string(change.field));
        // Each case gets its own seed. field + 1 is 0 for the non-array cases, and their kinds
        // then set them apart.
        std::mt19937 random(9100u + static_cast<unsigned>(change.field + 1) * 31u +
                            static_cast<unsigned>(change.kind));
        // Stages kCount is the spare one.
        std::vector<Stage> reference(kCount + 1), batched(kCount + 1);
        // All seven stages are prepared and set alike in both sets; for example the spare, stage
        // 6, gets attack 6, release 4 and starts idle.
        for (int k = 0; k <= kCount; ++k)
            for (Stage* s : { &reference[static_cast<std::size_t>(k)], &batched[static_cast<std::size_t>(k)] })
            {
                s->prepare(48000.0, 512, 1);
                s->setParams(codes((2 * k + 1) % kCodes, (3 * k) % kCodes));
            }
        std::vector<Feed> feeds;
        for (int k = 0; k <= kCount; ++k)
            feeds.push_back(makeFeed(random, kBlock * kBlocks, 0, false));
        // Two copies of every array of every signal; the signals start on copy 0.
        std::vector<std::vector<float>> arrays(static_cast<std::size_t>(2 * kArrays * kCount),
                                               std::vector<float>(kBlock));
        // Index (copy · kCount + k) · kArrays + field: stage 2's fourth array on copy 1 is (6 + 2)
        // · 8 + 3 = 67, of 96.
        auto arrayOf = [&](int k, int field, int copy)
        { return arrays[static_cast<std::size_t>((copy * kCount + k) * kArrays + field)].data(); };
        // One fixed list over copy 0, kept across blocks; only the changes below alter it.
        std::array<Lanes::Signal, kCount> signals{};
        for (int k = 0; k < kCount; ++k)
            signals[static_cast<std::size_t>(k)] = { &batched[static_cast<std::size_t>(k)],
                                                     arrayOf(k, 0, 0),
                                                     arrayOf(k, 1, 0),
                                                     arrayOf(k, 2, 0),
                                                     arrayOf(k, 3, 0),
                                                     arrayOf(k, 4, 0),
                                                     arrayOf(k, 5, 0),
                                                     arrayOf(k, 6, 0),
                                                     arrayOf(k, 7, 0) };
        Lanes::ConstantsCache cache;
        std::vector<float> expected(3 * kBlock);
        for (int block = 0; block < kBlocks; ++block)
        {
            // Changes land on blocks 3, 8, 13, 18 and 23, on signals 0 to 4 in turn, before the
            // block runs.
            if (block % 5 == 3)
            {
                const int k = (block / 5) % kCount;
                Lanes::Signal& s = signals[static_cast<std::size_t>(k)];
                const auto at = static_cast<std::size_t>(k);
                switch (change.kind)
                {
                case Change::array:
                {
                    const int field = change.field;
                    // Points the chosen field at its other copy; each signal is changed at most
                    // once per case.
                    auto flip = [&](auto& address)
                    { address = address == arrayOf(k, field, 0) ? arrayOf(k, field, 1) : arrayOf(k, field, 0); };
                    switch (field)
                    {
                    case 0: flip(s.staticGainDb); break;
                    case 1: flip(s.detectorLevelDb); break;
                    case 2: flip(s.referenceLevelDb); break;
                    case 3: flip(s.peakLevelDb); break;
                    case 4: flip(s.peakGainDb); break;
                    case 5: flip(s.gainDb); break;
                    case 6: flip(s.attackTraceMs); break;
                    default: flip(s.releaseTraceS); break;
                    }
                    break;
                }
                // Odd blocks prepare for 32 samples, fewer than the 64 each block brings; even
                // blocks prepare for 512 again. The reference twin gets the same call.
                case Change::shorterBlocks:
                    for (Stage* st : { &reference[at], &batched[at] })
                        st->prepare(48000.0, block % 2 == 0 ? 512 : kBlock / 2, 1);
                    break;
                // New codes on both twins; for example, block 3 on signal 0 gives attack 3,
                // release 0.
                case Change::newCodes:
                    for (Stage* st : { &reference[at], &batched[at] })
                        st->setParams(codes((k + block) % kCodes, (block / 5) % kCodes));
                    break;
                // Swaps whole entries, so signal k and its neighbour (signal 0 after 5) trade
                // stages and arrays; wanted and the checks follow list positions.
                case Change::order:
                    std::swap(s, signals[static_cast<std::size_t>((k + 1) % kCount)]);
                    break;
                case Change::otherStage:
                    // Toggles between its own twin and the spare, batched[kCount]; the reference
                    // is found below from the stage's index, so it follows along.
                    s.stage = s.stage == &batched[at] ? &batched[kCount] : &batched[at];
                    break;
                }
            }
            // Every array, used or not, is reset to NaN each block. Inputs are then written into
            // whichever copies the signals point at now, and any output left unwritten stays NaN.
            for (auto& a : arrays)
                std::fill(a.begin(), a.end(), kNaN);
            for (std::size_t k = 0; k < signals.size(); ++k)
            {
                const Lanes::Signal& s = signals[k];
                // The stage's index in batched picks its feed and, below, its reference twin, so a
                // stage that moves keeps its own input.
                const auto stageAt = static_cast<std::size_t>(s.stage - batched.data());
                const Feed& f = feeds[stageAt];
                const auto from = static_cast<std::ptrdiff_t>(block * kBlock);
                const std::vector<float>* sources[5] = { &f.staticGainDb, &f.detectorLevelDb, &f.referenceLevelDb,
                                                         &f.peakLevelDb, &f.peakGainDb };
                const float* inputs[5] = { s.staticGainDb, s.detectorLevelDb, s.referenceLevelDb, s.peakLevelDb,
                                           s.peakGainDb };
                for (int i = 0; i < 5; ++i)
                    std::copy_n(sources[i]->begin() + from, kBlock, const_cast<float*>(inputs[i]));
            }
            std::vector<std::vector<float>> wanted;
            for (const Lanes::Signal& s : signals)
            {
                Stage& ref = reference[static_cast<std::size_t>(s.stage - batched.data())];
                const float* staticIn[1] = { s.staticGainDb };
                const float* detectorIn[1] = { s.detectorLevelDb };
                const float* referenceIn[1] = { s.referenceLevelDb };
                const float* peakLevelIn[1] = { s.peakLevelDb };
                const float* peakGainIn[1] = { s.peakGainDb };
                // Prefilled with NaN, as the batched outputs were, so samples left unwritten
                // compare alike.
                std::fill(expected.begin(), expected.end(), kNaN);
                float* gainOut[1] = { expected.data() };
                float* attackOut[1] = { expected.data() + kBlock };
                float* releaseOut[1] = { expected.data() + 2 * kBlock };
                ref.processBlock({ staticIn, detectorIn, referenceIn, 1, peakLevelIn, peakGainIn },
                                 { gainOut, attackOut, releaseOut, 1 }, kBlock, Stage::AdvancePolicy::Advance);
                // Kept per list position, to match the outputs read back after advance.
                wanted.push_back(expected);
            }
            // advance reads the very arrays the references just read, in the list as changed this
            // block.
            Lanes::advance(signals.data(), kCount, kBlock, &cache);
            for (std::size_t k = 0; k < signals.size(); ++k)
            {
                const Lanes::Signal& s = signals[k];
                const float* outputs[3] = { s.gainDb, s.attackTraceMs, s.releaseTraceS };
                for (int o = 0; o < 3; ++o)
                    for (int j = 0; j < kBlock; ++j)
                        ASSERT_TRUE(same(wanted[k][static_cast<std::size_t>(o * kBlock + j)], outputs[o][j]))
                            << "signal " << k << " output " << o << " sample " << j << " of block " << block;
            }
            // The spare is compared too, whether it ran this block or sat idle in both sets.
            for (int k = 0; k <= kCount; ++k)
            {
                const auto at = static_cast<std::size_t>(k);
                const std::string differs = firstDifference(reference[at].laneState[0], batched[at].laneState[0]);
                ASSERT_TRUE(differs.empty()) << "stage " << k << " state field " << differs << " after block "
                                             << block;
            }
        }
    }
}

TEST_P(VrelBallisticsLanesWidths, DenormalFlushAsInTheEngineKeepsTheStageBitForBit)
{
    // The engine runs with denormals flushed: the stage and the lanes must still agree.
    const tarvesh::dsp::ScopedDenormalFlush flush;
    // Codes 0, 8, ..., 48 pair each attack with the same release (8 is attack 1, release 1); 6
    // adds attack 0 with release 6. The flush stays on for the whole test.
    expectBitIdentical({ 0, 8, 16, 24, 32, 40, 48, 6 }, 5150u, true);
}

TEST_P(VrelBallisticsLanesWidths, PunchyPairAndLongAutomaticAttackMatchTheStageBitForBit)
{
    // Attack 3 with release 2 punches on low-crest onsets; the automatic attack reaches its floor.
    const int punchy = 3 * kCodes + 2;
    const int autoAttack = 6 * kCodes;
    // 240000 samples with fixed codes, the first 200000 of them makeFeed's constant excess;
    // autoAttack + 6 is 48.
    expectBitIdentical({ punchy, autoAttack + 6, punchy, autoAttack + 3, punchy, autoAttack, punchy, autoAttack + 2 },
                       4242u, false, 240000, 200000);
}

TEST_P(VrelBallisticsLanesWidths, SoftReleaseShapingMatchesTheStageBitForBit)
{
    // Release code 2 shapes the output softly while a deep reduction releases.
    std::vector<int> pairs;
    // Attacks 0 to 6, each with release 2, plus code 2 (attack 0, release 2) a second time; three
    // seeds of 120000 samples each.
    for (int attack = 0; attack < kCodes; ++attack)
        pairs.push_back(attack * kCodes + 2);
    pairs.push_back(2);
    for (unsigned seed : { 11u, 12u, 13u })
        expectBitIdentical(pairs, seed, false, 120000);
}

TEST_P(VrelBallisticsLanesWidths, RecoveryGlidesOfEveryAttackCodeMatchTheStageBitForBit)
{
    // Release code 3 starts a recovery glide after quiet passages; its floor and depth depend on
    // the attack code and on whether a heavy reduction came before (hence a gentle programme too).
    std::vector<int> pairs;
    for (int attack = 0; attack < kCodes; ++attack)
        pairs.push_back(attack * kCodes + 3);
    pairs.push_back(3);
    expectBitIdentical(pairs, 99u, false, 120000);
    // The same pairs on a gentle programme: about half the stretches quiet, depths within 5 dB, no
    // hostile values.
    expectBitIdentical(pairs, 98u, false, 120000, 0, true);
}

TEST_P(VrelBallisticsLanesWidths, AutomaticCodesOnEveryLaneMatchTheStageBitForBitOverLongRuns)
{
    // The automatic laws change their times almost every sample, so every lane fetches a new
    // coefficient (an exp) per sample: all-automatic batches, automatic release beside fixed
    // attacks, automatic attack beside fixed releases, hostile and gentle programme.
    const int autoBoth = 6 * kCodes + 6;
    // Eight lanes all on code 48, after a 30000-sample excess.
    expectBitIdentical(std::vector<int>(8, autoBoth), 601u, false, 240000, 30000);
    expectBitIdentical(std::vector<int>(6, autoBoth), 602u, false, 240000, 0, true);
    // 6, 13, ..., 41 are attacks 0 to 5 with release 6, followed by 48 and 41 again.
    expectBitIdentical({ 6, 13, 20, 27, 34, 41, autoBoth, 5 * kCodes + 6 }, 603u, false, 120000);
    // 42 to 47 are attack 6 with releases 0 to 5, on a gentle programme after a 20000-sample
    // excess.
    expectBitIdentical({ 42, 43, 44, 45, 46, 47, autoBoth, 42 }, 604u, false, 120000, 20000, true);
}

TEST_P(VrelBallisticsLanesWidths, LoudBlocksBesideQuietStretchesMatchTheStageBitForBit)
{
    // A long loud start completes every crest window, so whole blocks run without the quiet
    // passage work; later a quiet stretch (or a NaN peak, which is not quiet) can start inside
    // any block of any lane. The codes of the two plug-in presets alone, and mixed with others.
    const int mixBusGlue = 5 * kCodes + 6;
    const int parallelDrumSmash = 1 * kCodes + 0;
    // mixBusGlue is 41 (attack 5, release 6) and parallelDrumSmash is 7 (attack 1, release 0),
    // each on six lanes after a 20000-sample excess.
    expectBitIdentical(std::vector<int>(6, mixBusGlue), 701u, false, 60000, 20000);
    expectBitIdentical(std::vector<int>(6, parallelDrumSmash), 702u, false, 60000, 20000);
    // Mixed with 24 (attack 3, release 3), 3, 48 and 16, with codes changing between blocks.
    expectBitIdentical({ mixBusGlue, parallelDrumSmash, 3 * kCodes + 3, 3, 6 * kCodes + 6, 2 * kCodes + 2 }, 703u,
                       true, 60000, 20000);
    // A gentle mix with 0 and 33 (attack 4, release 5).
    expectBitIdentical({ parallelDrumSmash, mixBusGlue, 0, 4 * kCodes + 5 }, 704u, true, 60000, 20000, true);
}

TEST_P(VrelBallisticsLanesWidths, ScatteredQuietSamplesAndQuietRunsAtTheCrestWindowMatchTheStageBitForBit)
{
    // Blocks whose quiet samples cannot complete a quiet stretch count them all at once after the
    // block: runs one sample short of the window (carried over block edges, or filling whole
    // blocks), runs that complete it mid-block, NaN peaks, every code pair and every rate.
    for (int first = 0; first < kCodes * kCodes; first += 8)
    {
        std::vector<int> pairs;
        // first steps through 0, 8, ..., 48: seven runs of eight pairs (first + 3k) mod 49. Codes
        // change in the runs where first is a multiple of 16 (0, 16, 32, 48), all on
        // makeQuietRunFeed's programme.
        for (int k = 0; k < 8; ++k)
            pairs.push_back((first + 3 * k) % (kCodes * kCodes));
        expectBitIdentical(pairs, 800u + static_cast<unsigned>(first), first % 16 == 0, 60000, 0, false, true);
    }
    const int parallelDrumSmash = 1 * kCodes + 0;
    // 17 is attack 2 with release 3.
    const int recoveringRelease = 2 * kCodes + 3;
    expectBitIdentical(std::vector<int>(6, parallelDrumSmash), 860u, false, 120000, 0, false, true);
    expectBitIdentical({ recoveringRelease, parallelDrumSmash, recoveringRelease, 5 * kCodes + 6, 48, 3 }, 861u,
                       false, 120000, 0, false, true);
}

TEST_P(VrelBallisticsLanesWidths, AutomaticCodesUnderTheDenormalFlushMatchTheStageBitForBit)
{
    const tarvesh::dsp::ScopedDenormalFlush flush;
    // Seven lanes mixing 48 with 6, 42 and 13 (attack 1, release 6), with codes changing between
    // blocks.
    expectBitIdentical({ 48, 48, 6, 42, 48, 13, 48 }, 605u, true, 120000);
}

TEST(VrelBallisticsLanes, FourCoefficientsAtOnceMatchTheStageForEveryTimeAndRate)
{
    // Hostile times and rates (every pair, in every lane) and a sweep of usable times.
    const float times[] = { kNaN, kInf, -kInf, 0.0f, -0.0f, -1.0f, kDenormal, 1.0e30f, 1.0e-30f, 1.0e-45f,
                            std::numeric_limits<float>::max(), 0.1f, 7.2f, 0.00002f, 0.0065f, 1.2f };
    const float rates[] = { kNaN, kInf, 0.0f, -48000.0f, kDenormal, 1.0e30f, 1.0e-30f, 8000.0f,
                            44100.0f, 48000.0f, 192000.0f, 384000.0f, std::numeric_limits<float>::max() };
    std::vector<std::array<float, 2>> pairs;
    for (const float t : times)
        for (const float r : rates)
            pairs.push_back({ t, r });
    // Then, for four usual rates, times from 0.00001 to 10 s stepped 4093 float bit patterns
    // apart, so each power of two in that span gets about the same number of samples.
    for (const float r : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
        for (std::uint32_t bits = std::bit_cast<std::uint32_t>(0.00001f); bits <= std::bit_cast<std::uint32_t>(10.0f);
             bits += 4093)
            pairs.push_back({ std::bit_cast<float>(bits), r });
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        // 16-byte alignment is what _mm_load_ps and _mm_store_ps require.
        alignas(16) float seconds[4];
        alignas(16) float rate[4];
        alignas(16) float alpha[4];
        for (std::size_t k = 0; k < 4; ++k)
        {
            // Each pair visits every lane, beside different neighbours.
            const auto& p = pairs[(i + k * 7) % pairs.size()];
            // Lane k takes pair (i + 7k) mod size; as i runs over every index, each pair lands in
            // each lane exactly once.
            seconds[k] = p[0];
            rate[k] = p[1];
        }
        _mm_store_ps(alpha, Lanes::alphaFromSeconds4(_mm_load_ps(seconds), _mm_load_ps(rate)));
        // Every lane must match the scalar alphaFromSeconds bit for bit, NaN results included.
        for (std::size_t k = 0; k < 4; ++k)
            ASSERT_TRUE(same(alpha[k], Stage::alphaFromSeconds(seconds[k], rate[k])))
                << seconds[k] << " s at " << rate[k] << " Hz: " << alpha[k] << " vs "
                << Stage::alphaFromSeconds(seconds[k], rate[k]);
    }
}

TEST_P(VrelBallisticsLanesWidths, SignalsTheBatchCannotTakeBehaveAsProcessBlock)
{
    const int n = 64;
    // Inputs at -6 dB and peaks at -3 dB; the outputs are prefilled with 7, so samples neither
    // side writes still match.
    std::vector<float> in(n, -6.0f);
    std::vector<float> peak(n, -3.0f);
    std::vector<float> expected(n, 7.0f);
    std::vector<float> actual(n, 7.0f);
    std::vector<float> expectedTrace(n, 7.0f);
    std::vector<float> actualTrace(n, 7.0f);

    // Four cases: no prepare, a null peak array, a block of 64 for stages prepared for 32, and the
    // same signal listed twice.
    enum class Fault
    {
        Unprepared,
        MissingPeak,
        TooLong,
        ListedTwice
    };
    for (const Fault fault : { Fault::Unprepared, Fault::MissingPeak, Fault::TooLong, Fault::ListedTwice })
    {
        SCOPED_TRACE(static_cast<int>(fault));
        // Fresh stages for each case; all three are prepared alike unless the case is Unprepared.
        Stage reference, batched, other;
        for (Stage* s : { &reference, &batched, &other })
            if (fault != Fault::Unprepared)
                s->prepare(48000.0, fault == Fault::TooLong ? 32 : 512, 1);
        // The null peak reaches both sides: the reference gets a null channel array and the batch
        // a null pointer.
        const float* peakIn = fault == Fault::MissingPeak ? nullptr : peak.data();
        const int repeats = fault == Fault::ListedTwice ? 2 : 1;
        // When listed twice, the stage advances 128 samples in all, so the reference processes the
        // block twice into the same outputs.
        for (int r = 0; r < repeats; ++r)
        {
            const float* staticIn[1] = { in.data() };
            const float* peakLevelIn[1] = { peakIn };
            float* gainOut[1] = { expected.data() };
            float* traceOut[1] = { expectedTrace.data() };
            // The static input also serves as detector, reference and peak gain, and one trace
            // array takes both traces, just as in the Signal below.
            reference.processBlock({ staticIn, staticIn, staticIn, 1, peakIn ? peakLevelIn : nullptr, staticIn },
                                   { gainOut, traceOut, traceOut, 1 }, n, Stage::AdvancePolicy::Advance);
        }
        const Lanes::Signal one{ &batched,  in.data(),     in.data(),          in.data(),         peakIn,
                                 in.data(), actual.data(), actualTrace.data(), actualTrace.data() };
        // A stage without outputs between the two listings: nothing to write, no state to compare.
        const Lanes::Signal alone{ &other,    in.data(), in.data(), in.data(), peak.data(),
                                   in.data(), nullptr,   nullptr,   nullptr };
        // With a single listing only the first entry is passed; otherwise all three, with the
        // output-less stage between the two listings.
        const Lanes::Signal signals[3] = { one, alone, one };
        // No cache argument here.
        Lanes::advance(signals, repeats == 2 ? 3 : 1, n);
        for (int j = 0; j < n; ++j)
        {
            EXPECT_TRUE(same(expected[static_cast<std::size_t>(j)], actual[static_cast<std::size_t>(j)])) << j;
            EXPECT_TRUE(same(expectedTrace[static_cast<std::size_t>(j)], actualTrace[static_cast<std::size_t>(j)]))
                << j;
        }
        // other is not compared; in the Unprepared case the two unprepared stages must also agree.
        EXPECT_TRUE(firstDifference(reference.laneState[0], batched.laneState[0]).empty());
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
