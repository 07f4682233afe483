/*
 * Tests the ballistics stage that turns a per-sample static gain target into an applied gain, and
 * checks the attack and release times it reports for each sample. Each test builds its own stage
 * with makeStage, which calls prepare and then setParams with integer attack and release codes.
 * The test drives the stage with piecewise constant targets from steps, and run collects
 * per-sample gain, attack and release traces block by block. Timing checks find the 63 % point
 * with firstCrossing and turn the sample offset into time. Other checks read laneState and the
 * crest flags directly, covering the deep-attack, crest, recovery, hold, refusal and non-finite
 * paths.
 */
#include "engine/lane_compressor/ballistics/VrelBallisticsWrapper.h"
#include "support/EngineTestConstants.h"
#include "support/NonFiniteFloats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{

using Ballistics = VrelBallisticsWrapper;

/// What one lane is fed; empty optional arrays are not given to the stage.
struct Feed
{
    // Gain target per sample in dB. Its length sets how many samples run processes, so any other
    // non-empty array must be at least this long.
    std::vector<float> staticGainDb{};
    std::vector<float> detectorLevelDb{};  // empty: zeros
    std::vector<float> referenceLevelDb{}; // empty: zeros
    std::vector<float> peakLevelDb{};      // empty: absent
    std::vector<float> peakGainDb{};       // empty: absent
};

// Per-sample outputs of one lane, each as long as the feed. The assertions read the gain in dB,
// the attack time in milliseconds and the release time in seconds.
struct Trace
{
    std::vector<float> gainDb;
    std::vector<float> attackMs;
    std::vector<float> releaseS;
};

// Prepares with a 512-sample maximum, so run's default 480-sample blocks fit. It casts the integer
// codes straight to the setting enums and leaves out-of-range codes to setParams.
Ballistics makeStage(int attack, int release, double rate = kRate, int lanes = 1)
{
    Ballistics stage;
    stage.prepare(rate, 512, lanes);
    stage.setParams(
        { static_cast<Ballistics::AttackSetting>(attack), static_cast<Ballistics::ReleaseSetting>(release) });
    return stage;
}

/// Piecewise constant signal: {value, samples} pairs.
std::vector<float> steps(std::initializer_list<std::pair<float, int>> pieces)
{
    std::vector<float> out;
    for (const auto& [value, count] : pieces)
        out.insert(out.end(), static_cast<std::size_t>(count), value);
    return out;
}

int samples(double seconds)
{
    // With kRate at 48 kHz, as the reset check's 2400-sample coefficient implies, samples(0.01) is
    // 480 and samples(0.005) is 240; lround rounds halves away from zero.
    return static_cast<int>(std::lround(seconds * kRate));
}

/// Runs one lane in blocks through the stage.
Trace run(Ballistics& stage, const Feed& feed, int blockSize = 480)
{
    // The static gain array sets the sample count. Empty detector and reference arrays are
    // replaced by this zero vector, which outlives every block, so pointers into it stay valid.
    const std::size_t n = feed.staticGainDb.size();
    const std::vector<float> zeros(n, 0.0f);
    const auto& detector = feed.detectorLevelDb.empty() ? zeros : feed.detectorLevelDb;
    const auto& reference = feed.referenceLevelDb.empty() ? zeros : feed.referenceLevelDb;
    Trace trace{ std::vector<float>(n), std::vector<float>(n), std::vector<float>(n) };

    // The last block is shortened: 1000 samples at 480 give blocks of 480, 480 and 40.
    for (std::size_t start = 0; start < n; start += static_cast<std::size_t>(blockSize))
    {
        const int count =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(blockSize), n - start));
        // The stage takes arrays of per-lane pointers, so each one-element array holds this lane's
        // pointer offset to the block start.
        const float* staticGain[1] = { feed.staticGainDb.data() + start };
        const float* detectorLevel[1] = { detector.data() + start };
        const float* referenceLevel[1] = { reference.data() + start };
        const float* peakLevel[1] = { feed.peakLevelDb.empty() ? nullptr : feed.peakLevelDb.data() + start };
        const float* peakGain[1] = { feed.peakGainDb.empty() ? nullptr : feed.peakGainDb.data() + start };
        float* gain[1] = { trace.gainDb.data() + start };
        float* attack[1] = { trace.attackMs.data() + start };
        float* release[1] = { trace.releaseS.data() + start };

        // An empty optional array is passed as a null outer pointer, not as a lane array holding
        // null; the refusal test shows the latter is rejected.
        Ballistics::InputBlock in{ staticGain,
                                   detectorLevel,
                                   referenceLevel,
                                   1,
                                   feed.peakLevelDb.empty() ? nullptr : peakLevel,
                                   feed.peakGainDb.empty() ? nullptr : peakGain };
        Ballistics::OutputBlock out{ gain, attack, release, 1 };
        // Advance lets the lane state move on, so a later run on the same stage continues from
        // where this feed ended. Tests chain hold phases and later phases this way.
        const auto result = stage.processBlock(in, out, count, Ballistics::AdvancePolicy::Advance);
        // Checked per block, so a refused block fails the test without stopping the loop.
        EXPECT_TRUE(result.processed);
    }
    return trace;
}

/// First index from `from` on whose value is at or below the level (or at or above when rising).
int firstCrossing(const std::vector<float>& v, float level, std::size_t from, bool rising)
{
    // Returns the offset from `from`, not the absolute index. Callers add 1 to count the crossing
    // sample itself, and a -1 result makes their time come out as zero, which fails the check.
    for (std::size_t i = from; i < v.size(); ++i)
        if (rising ? v[i] >= level : v[i] <= level)
            return static_cast<int>(i - from);
    return -1;
}

/// Peak level in dB of each sample of a signal, floored at -120 dB.
std::vector<float> peakDbOf(const std::vector<float>& x)
{
    std::vector<float> out;
    for (float v : x)
        out.push_back(std::fabs(v) > 1.0e-6f ? 20.0f * std::log10(std::fabs(v)) : -120.0f);
    return out;
}

TEST(VrelBallisticsWrapper, CodesAreSanitizedAndTablesHaveFallbacks)
{
    Ballistics stage;
    // The out-of-range pair sanitizes to attack 5 and release 6, so the result reports a fixed
    // attack with an automatic release.
    stage.setParams({ 9, 9 });
    EXPECT_EQ(stage.currentParams().attack, 5);
    EXPECT_EQ(stage.currentParams().release, 6);
    const auto result = stage.makeResult(true);
    EXPECT_FALSE(result.attackIsAuto);
    EXPECT_TRUE(result.releaseIsAuto);
    EXPECT_TRUE(result.processed);

    // Out-of-range codes read fallback times, 540 ms and 0.222 s, that differ from every in-range
    // entry. Attack 6 reads 759 ms, the same as code 5, and release 6 reads 6.5 ms, the same as
    // code 0.
    EXPECT_EQ(Ballistics::attackTimeMs(9), 540.0f);
    EXPECT_EQ(Ballistics::attackTimeMs(-1), 540.0f);
    EXPECT_EQ(Ballistics::releaseTimeS(9), 0.222f);
    EXPECT_EQ(Ballistics::attackTimeMs(0), 1.8f);
    EXPECT_EQ(Ballistics::attackTimeMs(6), 759.0f);
    EXPECT_EQ(Ballistics::releaseTimeS(6), 0.0065f);
}

TEST(VrelBallisticsWrapper, StaticHelpersSanitize)
{
    // A NaN, negative or zero time or rate falls back to one fixed coefficient.
    EXPECT_FLOAT_EQ(Ballistics::alphaFromSeconds(kNaN, kNaN), 0.99979168f);
    EXPECT_FLOAT_EQ(Ballistics::alphaFromSeconds(-1.0f, 0.0f), 0.99979168f);
    // The coefficient is exp(-1 / (seconds * rate)); 0.05 s at 48 kHz spans 2400 samples.
    EXPECT_FLOAT_EQ(Ballistics::alphaFromSeconds(0.05f, 48000.0f), std::exp(-1.0f / 2400.0f));
    // Very long times clamp to the largest float below 1, and vanishing times give 0, which means
    // an instant jump to the target.
    EXPECT_EQ(Ballistics::alphaFromSeconds(1.0e9f, 48000.0f), 0.99999994f);
    EXPECT_EQ(Ballistics::alphaFromSeconds(1.0e-30f, 48000.0f), 0.0f);

    // A reduction is kept only when it is finite and not positive. Boosts and non-finite values
    // become 0 dB.
    EXPECT_EQ(Ballistics::sanitizeStaticGainReduction(-3.0f), -3.0f);
    EXPECT_EQ(Ballistics::sanitizeStaticGainReduction(2.0f), 0.0f);
    EXPECT_EQ(Ballistics::sanitizeStaticGainReduction(kNaN), 0.0f);
    EXPECT_EQ(Ballistics::sanitizeStaticGainReduction(-kInf), 0.0f);

    // The first stage reaches 0.35 x the target depth, capped at 7.25 dB. A -20 dB target switches
    // after 7 dB, so -7.1 is stage 2; a -40 dB target caps at 7.25, so -7.2 stays in stage 1.
    EXPECT_EQ(Ballistics::deepAttackStage(-20.0f, 0.0f), 1);
    EXPECT_EQ(Ballistics::deepAttackStage(-20.0f, -7.1f), 2);
    EXPECT_EQ(Ballistics::deepAttackStage(-40.0f, -7.2f), 1); // first stage at most 7.25 dB deep
    EXPECT_EQ(Ballistics::deepAttackStage(-40.0f, -7.3f), 2);
}

TEST(VrelBallisticsWrapper, PrepareClampsRateBlockSizeAndLanes)
{
    // The crest window is 5 ms at the running rate: 44.1 kHz gives 220.5, which rounds to 221, and
    // 192 kHz gives 960.
    struct Case
    {
        const char* name;
        double rate;
        double expectedRate;
        int crestWindow;
    };
    const Case cases[] = {
        { "32 kHz runs as 44.1 kHz", 32000.0, 44100.0, 221 },
        { "384 kHz runs as 192 kHz", 384000.0, 192000.0, 960 },
        { "NaN runs as 48 kHz", std::nan(""), 48000.0, 240 },
        { "negative runs as 48 kHz", -1.0, 48000.0, 240 },
        { "96 kHz", 96000.0, 96000.0, 480 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto stage = makeStage(2, 1, c.rate);
        const auto rate = static_cast<float>(c.expectedRate);
        // Every coefficient is checked at the clamped running rate, not at the requested rate.
        EXPECT_EQ(stage.sampleRate(), c.expectedRate);
        EXPECT_EQ(stage.alpha50ms, Ballistics::alphaFromSeconds(0.05f, rate));
        EXPECT_EQ(stage.alphaAttackFast, Ballistics::alphaFromSeconds(0.0012f, rate));
        // The fixed coefficients follow the codes: attack 2 is 18 ms and release 1 is 10 ms.
        EXPECT_EQ(stage.fixedAttackAlpha, Ballistics::alphaFromSeconds(0.018f, rate));
        EXPECT_EQ(stage.fixedReleaseAlpha, Ballistics::alphaFromSeconds(0.01f, rate));
        EXPECT_EQ(stage.crestWindowSamples, c.crestWindow);
        EXPECT_FLOAT_EQ(stage.laneState[0].autoSmoothCoeff, std::exp(-1.0f / (0.05f * rate)));
    }

    struct SizeCase
    {
        int blockIn;
        int blockOut;
        int lanesIn;
        int lanesOut;
    };
    // A block size of 0 falls back to 512 and 10000 clamps to 8192. Lane counts clamp into 1 to 2,
    // and prepare still succeeds in every case.
    for (const auto& c :
         { SizeCase{ 0, 512, 0, 1 }, SizeCase{ 10000, 8192, 5, 2 }, SizeCase{ 256, 256, 1, 1 } })
    {
        Ballistics stage;
        stage.prepare(kRate, c.blockIn, c.lanesIn);
        EXPECT_EQ(stage.maxBlockSize(), c.blockOut);
        EXPECT_EQ(stage.maxLanes(), c.lanesOut);
        EXPECT_TRUE(stage.isPrepared());
    }
}

TEST(VrelBallisticsWrapper, ConstantTargetSettlesOnTheScaledGain)
{
    struct Case
    {
        int attack;
        int release;
        float expectedDb;
    };
    // The settled gain is the target scaled per code pair. Release 0 scales by 1.11 (-6.66 dB) and
    // attack 5 by 0.973817, and the two multiply when combined. Pairs 4/3, 0/5 and 3/2 carry their
    // own factors, and the others keep -6 dB.
    const Case cases[] = {
        { 2, 1, -6.0f },
        { 2, 0, -6.66f },
        { 5, 0, -6.66f * 0.973817f },
        { 6, 6, -6.0f },
        { 5, 6, -6.0f * 0.973817f },
        { 4, 3, -6.0f * 1.142f },
        { 0, 5, -6.0f * 1.163f },
        { 3, 2, -6.0f * 1.123f },
        { 1, 4, -6.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "attack " << c.attack << " release " << c.release);
        auto stage = makeStage(c.attack, c.release);
        const auto trace = run(stage, { steps({ { -6.0f, samples(8.0) } }) });
        // Float steps of the slow one-poles stop within a few thousandths of a dB of the target.
        EXPECT_NEAR(trace.gainDb.back(), c.expectedDb, 0.01);
    }
}

TEST(VrelBallisticsWrapper, AttackReachesSixtyThreePercentAfterItsTime)
{
    // A 4 dB step stays out of the deep-attack and sudden-step paths, so each code's own time
    // shows; Auto with equal detector and reference levels runs at 30 ms.
    struct Case
    {
        int attack;
        double expectedMs;
    };
    const Case cases[] = { { 0, 1.8 },   { 1, 5.4 },   { 2, 18.0 }, { 3, 54.0 },
                           { 4, 253.0 }, { 5, 759.0 }, { 6, 30.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "attack " << c.attack);
        auto stage = makeStage(c.attack, 1);
        // Runs for 12 attack times, so the last sample stands for the settled value. For example,
        // 18 ms runs for 0.216 s, which is 10368 samples.
        const auto trace = run(stage, { steps({ { -4.0f, samples(c.expectedMs * 0.012) } }) });
        const float settled = trace.gainDb.back();
        // The gain falls, so 63 % of the way means the first sample at or below settled x (1 -
        // e^-1), about 0.632 x settled.
        const int index = firstCrossing(trace.gainDb, settled * (1.0f - std::exp(-1.0f)), 0, false);
        // The tolerance is 1 % plus 0.03 ms; for 18 ms that is 0.21 ms, about 10 samples.
        EXPECT_NEAR((index + 1) * 1000.0 / kRate, c.expectedMs, c.expectedMs * 0.01 + 0.03);
        EXPECT_NEAR(trace.attackMs[10], c.expectedMs, 1e-3);
    }
}

TEST(VrelBallisticsWrapper, FixedReleaseOfEachCodeAtLightReduction)
{
    // Below 5 dB of held reduction each code releases with its time times a light-reduction factor.
    struct Case
    {
        int release;
        double expectedMs;
    };
    // Each time is the code's base time times its light-reduction factor; code 3 is 62 ms x 1.76 =
    // 109.12 ms.
    const Case cases[] = { { 0, 6.5 * 4.2 },   { 1, 10.0 * 1.7 },  { 2, 14.0 * 4.87 },
                           { 3, 62.0 * 1.76 }, { 4, 95.0 * 1.24 }, { 5, 160.0 * 1.35 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "release " << c.release);
        auto stage = makeStage(0, c.release);
        // Attack 0 settles the -4 dB reduction well within the one-second hold, before the target
        // returns to 0 dB.
        const int hold = samples(1.0);
        const auto trace =
            run(stage, { steps({ { -4.0f, hold }, { 0.0f, samples(c.expectedMs * 0.012) } }) });
        const float before = trace.gainDb[static_cast<std::size_t>(hold - 1)];
        // Going 63 % of the way back leaves e^-1, about 36.8 %, of the held reduction. The gain
        // rises, so the search looks upward and counts from the first release sample.
        const int index =
            firstCrossing(trace.gainDb, before * std::exp(-1.0f), static_cast<std::size_t>(hold), true);
        EXPECT_NEAR((index + 1) * 1000.0 / kRate, c.expectedMs, c.expectedMs * 0.01 + 0.03);
        // releaseS is in seconds, and the first release sample already reports the scaled time.
        EXPECT_NEAR(trace.releaseS[static_cast<std::size_t>(hold)] * 1000.0, c.expectedMs, 1e-3);
        EXPECT_NEAR(trace.gainDb.back(), 0.0f, 1e-3);
    }
}

TEST(VrelBallisticsWrapper, FixedReleaseSlowsWithHeldReduction)
{
    // Release code 1 at 20 dB or more of held reduction uses 2.45 x its time instead of 1.7 x.
    auto stage = makeStage(6, 1);
    const int hold = samples(1.0);
    // -24 dB is 20 dB or more of reduction, so the first release sample reports 10 ms x 2.45 =
    // 24.5 ms.
    const auto trace = run(stage, { steps({ { -24.0f, hold }, { 0.0f, 10 } }) });
    EXPECT_NEAR(trace.releaseS[static_cast<std::size_t>(hold)], 0.01f * 2.45f, 1e-6);

    // Release code 2 on loud material stretches its release by 180.
    auto loud = makeStage(6, 2);
    Feed feed{ steps({ { -4.0f, hold }, { 0.0f, 10 } }) };
    // A -10 dB peak on every sample counts as loud. With 4 dB held, the light factor 4.87 still
    // applies: 0.014 x 4.87 x 180 is about 12.27 s.
    feed.peakLevelDb.assign(feed.staticGainDb.size(), -10.0f);
    const auto loudTrace = run(loud, feed);
    EXPECT_NEAR(loudTrace.releaseS[static_cast<std::size_t>(hold)], 0.014f * 4.87f * 180.0f, 1e-4);
}

TEST(VrelBallisticsWrapper, AutoReleaseDependsOnTheReductionHeld)
{
    // While compressing at 4 dB the automatic law settles on 0.32 s and stores 0.327 x that as
    // the release base; a full release then runs at 3.56 x the base, 1.12 x more in its last
    // 2.75 dB, so 63 % of the way back takes about 0.40 s.
    auto stage = makeStage(0, 6);
    const int hold = samples(2.0);
    const auto trace = run(stage, { steps({ { -4.0f, hold }, { 0.0f, samples(2.0) } }) });
    const auto at = [&](int i) { return static_cast<std::size_t>(hold + i); };
    // 0.32 x 0.327 is about 0.1046 s, read on the last compressing sample.
    const float base = 0.32f * 0.327f;
    EXPECT_NEAR(trace.releaseS[at(-1)], base, 1e-4);
    // 0.89 x 4 = 3.56, so the first release sample reports about 0.3725 s.
    EXPECT_NEAR(trace.releaseS[at(0)], base * 0.89f * 4.0f, 1e-4);
    const float before = trace.gainDb[at(-1)];
    const int index = firstCrossing(trace.gainDb, before * std::exp(-1.0f), at(0), true);
    EXPECT_NEAR((index + 1) / kRate, 0.4005, 0.004);
    // At the crossing, about 1.47 dB of the 4 dB remains, which is inside the last 2.75 dB, so
    // 1.12 applies: about 0.4172 s.
    EXPECT_NEAR(trace.releaseS[at(index)], base * 0.89f * 4.0f * 1.12f, 1e-4);
    // Once within 0.05 dB of the target the law is back to compressing.
    EXPECT_NEAR(trace.releaseS.back(), 0.1f * 0.327f, 1e-4);

    // A deep reduction releases its first dB fast (0.08 x instead of 4 x below -15 dB).
    auto deep = makeStage(0, 6);
    const auto deepTrace = run(deep, { steps({ { -20.0f, hold }, { 0.0f, 10 } }) });
    // -20 dB is below -15 dB, so 0.08 replaces 4, on a 1.2 s automatic time: 1.2 x 0.327 x 0.89 x
    // 0.08 is about 0.0279 s.
    EXPECT_NEAR(deepTrace.releaseS[at(0)], 1.2f * 0.327f * 0.89f * 0.08f, 1e-4);
}

TEST(VrelBallisticsWrapper, AutoReleaseToAPartialReductionKeepsItsBaseTime)
{
    // Releasing from 6 dB to 1 dB of reduction is not near the end of a release: the time stays the
    // stored base, also once less than 2.75 dB are held.
    auto stage = makeStage(0, 6);
    const int hold = samples(2.0);
    const auto trace = run(stage, { steps({ { -6.0f, hold }, { -1.0f, samples(3.0) } }) });
    const float base = trace.releaseS[static_cast<std::size_t>(hold - 1)]; // captured while compressing
    // 0.43 x 0.327 is about 0.1406 s.
    EXPECT_NEAR(base, 0.43f * 0.327f, 1e-4);
    int samplesAboveKnee = 0;
    for (std::size_t i = static_cast<std::size_t>(hold); i < trace.gainDb.size(); ++i)
    {
        if (trace.gainDb[i] >= -1.06f) // within the 0.05 dB band the stage counts as settled
            break;
        // Every release sample before the settle band must report exactly the stored base; ASSERT
        // stops at the first mismatch.
        ASSERT_EQ(trace.releaseS[i], base) << "sample " << i;
        // Counts samples held between 1.06 and 2.75 dB of reduction. More than 1000 of them shows
        // the knee region was reached and still kept the base.
        samplesAboveKnee += trace.gainDb[i] > -2.75f ? 1 : 0;
    }
    EXPECT_GT(samplesAboveKnee, 1000);
}

TEST(VrelBallisticsWrapper, AutoAttackFollowsTheDetectorExcess)
{
    struct Case
    {
        const char* name;
        float detectorDb;
        float referenceDb;
        float expectedMs;
    };
    // The auto attack stays at 30 ms unless the detector exceeds the reference. 9 dB over gives
    // 15.05 ms, and more than 18 dB over bottoms out at 0.1 ms.
    const Case cases[] = {
        { "equal levels", -10.0f, -10.0f, 30.0f },
        { "detector below", -20.0f, -10.0f, 30.0f },
        { "9 dB above", -1.0f, -10.0f, 15.05f },
        { "more than 18 dB above", 10.0f, -10.0f, 0.1f },
        { "NaN detector counts as 0 dB", kNaN, 0.0f, 30.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto stage = makeStage(6, 6);
        const int n = samples(1.0);
        // A one-second hold at -3 dB lets the automatic law settle; only the last sample is
        // checked.
        Feed feed{ steps({ { -3.0f, n } }) };
        feed.detectorLevelDb.assign(static_cast<std::size_t>(n), c.detectorDb);
        feed.referenceLevelDb.assign(static_cast<std::size_t>(n), c.referenceDb);
        const auto trace = run(stage, feed);
        EXPECT_NEAR(trace.attackMs.back(), c.expectedMs, 0.01); // float steps stop within 0.01 ms
    }
}

TEST(VrelBallisticsWrapper, DeepStepAttacksInTwoStagesAndHoldsForTwoSeconds)
{
    auto stage = makeStage(0, 1);
    const int lead = samples(0.1);
    const auto feedGain = steps({ { 0.0f, lead }, { -20.0f, samples(2.8) } });
    std::vector<float> held; // the stage's applied gain state after each sample
    std::vector<bool> active;
    // 48-sample blocks are 1 ms each, so held[k] is the lane state k + 1 ms into the feed.
    for (std::size_t start = 0; start < feedGain.size(); start += 48)
    {
        // The lead (4800) and the total (139200) are multiples of 48, so start + 48 never passes
        // the end.
        const Feed block{ std::vector<float>(feedGain.begin() + static_cast<long>(start),
                                             feedGain.begin() + static_cast<long>(start + 48)) };
        const auto trace = run(stage, block, 48);
        // Only the block starting exactly at the step is checked for the fast stage's 0.2 ms
        // attack.
        if (start == static_cast<std::size_t>(lead))
        {
            EXPECT_NEAR(trace.attackMs[0], 0.2f, 1e-5); // the fast first stage
        }
        held.push_back(stage.laneState[0].gainDb);
        active.push_back(stage.laneState[0].deepAttackActive);
    }
    // Maps t ms after the step to the block ending then. For t = 1, (4800 + 48) / 48 - 1 = 100,
    // the block holding step samples 0 to 47.
    const auto ms = [&](int t) { return static_cast<std::size_t>((lead + samples(t * 0.001)) / 48 - 1); };

    EXPECT_LE(held[ms(1)], -7.0f); // 0.35 x 20 dB within a millisecond
    EXPECT_GT(held[ms(1)], -8.5f);
    EXPECT_NEAR(held[ms(2)], held[ms(1)], 0.05f); // then the slow 0.89 s stage takes over
    // Stage 2 is a one-pole toward -20 dB with a 0.89 s time, acting over the 99 ms between ms(1)
    // and ms(100).
    EXPECT_NEAR(held[ms(100)], -20.0f + (20.0f + held[ms(1)]) * std::exp(-0.099f / 0.89f), 0.05f);
    // The deep attack still runs at 2.2 s after the step and has ended by 2.5 s.
    EXPECT_TRUE(active[ms(1500)]);
    EXPECT_TRUE(active[ms(2200)]);
    EXPECT_FALSE(active[ms(2500)]);    // two seconds after the step stopped being sudden
    EXPECT_LT(held[ms(2700)], -19.9f); // then the fixed 1.8 ms attack catches up

    // A rising gain ends the deep attack at once.
    auto rising = makeStage(0, 1);
    run(rising, { steps({ { 0.0f, lead }, { -20.0f, samples(0.5) } }) });
    EXPECT_TRUE(rising.laneState[0].deepAttackActive);
    // A single -5 dB sample, above the held gain, counts as rising.
    run(rising, { steps({ { -5.0f, 1 } }) });
    EXPECT_FALSE(rising.laneState[0].deepAttackActive);
}

std::vector<float> sineOnset(float amplitude, int n)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * (i + 0.5) / kRate));
    return x;
}

/// One full-scale sample followed by a steady body: peak over RMS of the first 5 ms sets the crest.
std::vector<float> spikeOnset(float body, int n)
{
    std::vector<float> x(static_cast<std::size_t>(n), body);
    // A body of 0.242 gives an RMS of about 0.25 over 240 samples, so the crest is 20 log10(4),
    // about 12 dB. A body of 0.05 gives about 21.8 dB, and 0.3 gives about 10.3 dB.
    x[0] = 1.0f;
    return x;
}

TEST(VrelBallisticsWrapper, OnsetCrestFactorClassifiesTheFirstFiveMilliseconds)
{
    struct Case
    {
        const char* name;
        std::vector<float> onset;
        int attack;
        int release;
        bool low;
        bool lowProgram;
        bool medium;
        bool high;
    };
    const int n = samples(0.1);
    // The flags are low signal, low programme, medium and high. A sine sets low; with attack 3 and
    // release 2 it also sets low programme, and with attack 2 it does not. A 0.001-amplitude sine,
    // about -60 dB, never classes.
    const Case cases[] = {
        { "sine, attack 3 release 2", sineOnset(0.5f, n), 3, 2, true, true, false, false },
        { "sine, attack 2 release 2", sineOnset(0.5f, n), 2, 2, true, false, false, false },
        { "12 dB crest", spikeOnset(0.242f, n), 3, 2, false, false, true, false },
        { "22 dB crest", spikeOnset(0.05f, n), 3, 2, false, false, false, true },
        { "10.2 dB crest, no class", spikeOnset(0.3f, n), 1, 1, false, false, false, false },
        { "never loud", sineOnset(0.001f, n), 3, 2, false, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto stage = makeStage(c.attack, c.release);
        // All gain targets are 0 dB, so only the peak levels drive the classifier.
        Feed feed{ std::vector<float>(c.onset.size(), 0.0f) };
        feed.peakLevelDb = peakDbOf(c.onset);
        run(stage, feed);
        EXPECT_EQ(stage.lowCrestSignal(0), c.low);
        EXPECT_EQ(stage.lowCrestProgram(0), c.lowProgram);
        EXPECT_EQ(stage.mediumCrestProgram(0), c.medium);
        EXPECT_EQ(stage.highCrestProgram(0), c.high);
        // Lane 1 is never fed, and indices -1 and 2 also read false.
        EXPECT_FALSE(stage.highCrestProgram(1)); // unused lane
        EXPECT_FALSE(stage.lowCrestSignal(-1));
        EXPECT_FALSE(stage.lowCrestSignal(2));
    }

    // The low-crest programme of attack 3 and release 2 opens a two-second punch window.
    auto punchy = makeStage(3, 2);
    const auto onset = sineOnset(0.5f, 240);
    Feed feed{ std::vector<float>(onset.size(), 0.0f) };
    feed.peakLevelDb = peakDbOf(onset);
    run(punchy, feed);
    // After exactly one 5 ms window, the punch count stands one sample short of two seconds.
    EXPECT_EQ(punchy.laneState[0].punchSamples, samples(2.0) - 1);
}

TEST(VrelBallisticsWrapper, CrestClassStaysUntilAQuietStretchOverLongRuns)
{
    auto stage = makeStage(3, 2);
    const auto spike = spikeOnset(0.05f, samples(0.01));
    Feed feed{ std::vector<float>(spike.size(), 0.0f) };
    feed.peakLevelDb = peakDbOf(spike);
    run(stage, feed);
    ASSERT_TRUE(stage.highCrestProgram(0));

    // A minute of loud steady program later the onset's class still stands and the count has
    // stopped at the window instead of running on.
    const int minute = samples(60.0);
    Feed steady{ std::vector<float>(static_cast<std::size_t>(minute), -3.0f) };
    steady.peakLevelDb.assign(static_cast<std::size_t>(minute), -6.0f);
    run(stage, steady, 512);
    EXPECT_TRUE(stage.highCrestProgram(0));
    EXPECT_FALSE(stage.lowCrestSignal(0));
    // The count saturates at the 240-sample window instead of growing through the minute.
    EXPECT_EQ(stage.laneState[0].crestCount, stage.crestWindowSamples);

    // A gap shorter than 5 ms keeps the class; 5 ms of quiet clears it and the next onset decides.
    Feed shortGap{ std::vector<float>(200, 0.0f) };
    // 200 samples is about 4.2 ms, under the 240-sample window.
    shortGap.peakLevelDb.assign(200, -100.0f);
    run(stage, shortGap);
    EXPECT_TRUE(stage.highCrestProgram(0));
    Feed gap{ std::vector<float>(240, 0.0f) };
    gap.peakLevelDb.assign(240, -100.0f);
    run(stage, gap);
    EXPECT_FALSE(stage.highCrestProgram(0));
    EXPECT_EQ(stage.laneState[0].crestCount, 0);

    const auto sine = sineOnset(0.5f, samples(0.05));
    Feed next{ std::vector<float>(sine.size(), 0.0f) };
    next.peakLevelDb = peakDbOf(sine);
    // The new onset is a sine, and with codes 3 and 2 it sets both low flags.
    run(stage, next);
    EXPECT_TRUE(stage.lowCrestSignal(0));
    EXPECT_TRUE(stage.lowCrestProgram(0));
}

TEST(VrelBallisticsWrapper, SilenceAndSubthresholdObservation)
{
    auto stage = makeStage(2, 3, kRate, 2);
    // 100 quiet samples are under the 240-sample window, so no recovery is armed yet.
    stage.observeDigitalSilence(100);
    EXPECT_EQ(stage.laneState[0].quietSamples, 100);
    EXPECT_EQ(stage.laneState[0].recoverySamples, 0);

    // 480 more samples pass the window, where the count saturates at 240. That arms a 2400-sample
    // recovery on both lanes.
    stage.observeDigitalSilence(samples(0.01));
    for (const auto& lane : stage.laneState)
    {
        EXPECT_EQ(lane.quietSamples, 240);
        EXPECT_EQ(lane.recoverySamples, 2400);
    }
    // Subthreshold program counts the recovery down, 2400 - 1000 = 1400, while the quiet count
    // stays.
    stage.observeSubthresholdProgram(1000);
    EXPECT_EQ(stage.laneState[1].quietSamples, 240);
    EXPECT_EQ(stage.laneState[1].recoverySamples, 1400);
    // Reaching zero ends the quiet stretch and clears its count.
    stage.observeSubthresholdProgram(1400);
    EXPECT_EQ(stage.laneState[0].quietSamples, 0);
    EXPECT_EQ(stage.laneState[0].recoverySamples, 0);

    // The edge case of a whole window at once.
    auto fresh = makeStage(2, 3);
    fresh.observeDigitalSilence(samples(0.01));
    fresh.observeSubthresholdProgram(2400);
    EXPECT_EQ(fresh.laneState[0].quietSamples, 0);
    EXPECT_EQ(fresh.laneState[0].recoverySamples, 0);

    // Huge counts saturate; nothing happens for empty counts, lanes not in a quiet stretch, or an
    // unprepared stage.
    fresh.observeDigitalSilence(INT_MAX);
    fresh.observeDigitalSilence(INT_MAX);
    EXPECT_EQ(fresh.laneState[0].quietSamples, 240);
    // Zero and negative counts change nothing.
    fresh.observeDigitalSilence(0);
    fresh.observeSubthresholdProgram(-5);
    EXPECT_EQ(fresh.laneState[0].recoverySamples, 2400);
    // INT_MAX empties the recovery and ends the stretch, so the later call finds no stretch and
    // changes nothing.
    fresh.observeSubthresholdProgram(INT_MAX);
    EXPECT_EQ(fresh.laneState[0].quietSamples, 0);
    fresh.observeSubthresholdProgram(10);
    EXPECT_EQ(fresh.laneState[0].recoverySamples, 0);

    Ballistics unprepared;
    unprepared.observeDigitalSilence(1000);
    EXPECT_EQ(unprepared.laneState[0].quietSamples, 0);
}

TEST(VrelBallisticsWrapper, QuietPassageStartsARecoveryGlideForReleaseCodeThree)
{
    // Loud compression, a quiet gap, then loud again: after a gap of 5 ms or more the release-3
    // programme glides the reduction back in through the recovery path.
    const auto feedWithGap = [](int gap)
    {
        const int loud = samples(0.5);
        Feed feed{ steps({ { -10.0f, loud }, { 0.0f, gap }, { -10.0f, samples(0.5) } }) };
        feed.peakLevelDb = steps({ { -5.0f, loud }, { -100.0f, gap }, { -5.0f, samples(0.5) } });
        return feed;
    };
    struct Case
    {
        const char* name;
        int release;
        int gap;
        bool recovers;
    };
    const Case cases[] = {
        { "release 3, 20 ms gap", 3, samples(0.02), true },
        { "release 3, 4 ms gap", 3, samples(0.004), false },
        { "release 1, 20 ms gap", 1, samples(0.02), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto stage = makeStage(3, c.release);
        const Feed feed = feedWithGap(c.gap);
        const int resume = samples(0.5) + c.gap;
        Feed head = feed;
        for (auto* v : { &head.staticGainDb, &head.peakLevelDb })
            v->resize(static_cast<std::size_t>(resume + 1));
        run(stage, head);
        // 20 ms is 960 samples, past the 240-sample window. 4 ms is 192 samples, under it. Release
        // 1 never recovers.
        EXPECT_EQ(stage.laneState[0].recoveryActive, c.recovers);
        EXPECT_TRUE(stage.laneState[0].heavyReductionSeen);
        if (c.recovers)
        {
            EXPECT_TRUE(stage.laneState[0].recoveryUsesHeavy);
            // With one loud sample after the gap, the recovery count is one below its window.
            EXPECT_EQ(stage.laneState[0].recoverySamples, stage.recoveryWindowSamples - 1);
        }
    }

    // Loud program keeps the glide going; it ends once the material is no longer loud, its window
    // has passed and it has met the applied gain on the way back to no reduction.
    auto stage = makeStage(3, 3);
    run(stage, feedWithGap(samples(0.02)));
    EXPECT_TRUE(stage.laneState[0].recoveryActive);
    // One second of 0 dB targets with -50 dB peaks is no longer loud, which lets the glide end.
    Feed calmer{ steps({ { 0.0f, samples(1.0) } }) };
    calmer.peakLevelDb.assign(calmer.staticGainDb.size(), -50.0f);
    run(stage, calmer);
    EXPECT_FALSE(stage.laneState[0].recoveryActive);
}

TEST(VrelBallisticsWrapper, HoldPolicyWritesTheHeldGainWithoutAdvancing)
{
    auto stage = makeStage(2, 0);
    // With release 0, one second at -6 dB settles at -6.66 dB before the held block.
    run(stage, { steps({ { -6.0f, samples(1.0) } }) });
    const auto before = stage.laneState[0];

    // Under Advance this -20 dB target would pull the gain down. The same array serves as static
    // gain, detector and reference.
    const std::vector<float> target(64, -20.0f);
    const float* staticGain[1] = { target.data() };
    std::vector<float> gain(64), attack(64), release(64);
    float* gainOut[1] = { gain.data() };
    float* attackOut[1] = { attack.data() };
    float* releaseOut[1] = { release.data() };
    const auto result =
        stage.processBlock({ staticGain, staticGain, staticGain, 1, nullptr, nullptr },
                           { gainOut, attackOut, releaseOut, 1 }, 64, Ballistics::AdvancePolicy::Hold);
    EXPECT_TRUE(result.processed);
    // Hold writes the held gain scaled by release 0's 1.11, not the new target. It reports the
    // codes' times: 18 ms for attack 2 and 6.5 ms for release 0.
    EXPECT_FLOAT_EQ(gain[63], before.gainDb * 1.11f);
    EXPECT_EQ(attack[0], 18.0f);
    EXPECT_EQ(release[0], 0.0065f);
    EXPECT_EQ(stage.laneState[0].gainDb, before.gainDb);
    EXPECT_EQ(stage.laneState[0].envDb, before.envDb);
}

TEST(VrelBallisticsWrapper, RefusedAndUnusableBlocks)
{
    const std::vector<float> target(128, -6.0f);
    const float* lane[1] = { target.data() };
    const float* missing[1] = { nullptr };
    const float* twoLanes[2] = { target.data(), target.data() };
    // The outputs are prefilled with 7 and are 128 long against a 64-sample prepared size, so
    // gain[64] shows any write past the block.
    std::vector<float> gain(128, 7.0f), attack(128, 7.0f);
    float* gainOut[1] = { gain.data() };
    float* attackOut[1] = { attack.data() };
    float* gainOutTwo[2] = { gain.data(), gain.data() };
    const auto advance = Ballistics::AdvancePolicy::Advance;

    struct Case
    {
        const char* name;
        Ballistics::InputBlock in;
        Ballistics::OutputBlock out;
        int n;
        bool prepared;
        float expected; // 7: untouched, 0: zeros written
    };
    const Ballistics::InputBlock oneLane{ lane, lane, lane, 1 };
    const Ballistics::OutputBlock oneLaneOut{ gainOut, attackOut, nullptr, 1 };
    const Ballistics::OutputBlock twoLaneOut{ gainOutTwo, nullptr, nullptr, 2 };
    // Blocks that are too long or empty leave the outputs untouched. Every other refusal writes
    // zeros over the first 64 samples of the given lanes.
    const Case cases[] = {
        { "longer than the prepared block", oneLane, oneLaneOut, 65, true, 7.0f },
        { "empty block", oneLane, oneLaneOut, 0, true, 7.0f },
        { "unprepared", oneLane, oneLaneOut, 64, false, 0.0f },
        { "lane counts differ", oneLane, twoLaneOut, 64, true, 0.0f },
        { "more lanes than prepared", { twoLanes, twoLanes, twoLanes, 2 }, twoLaneOut, 64, true, 0.0f },
        { "no detector level", { lane, nullptr, lane, 1 }, oneLaneOut, 64, true, 0.0f },
        { "lane pointer missing", { missing, lane, lane, 1 }, oneLaneOut, 64, true, 0.0f },
        { "optional array without its lane", { lane, lane, lane, 1, missing }, oneLaneOut, 64, true, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ballistics stage;
        if (c.prepared)
            stage.prepare(kRate, 64, 1);
        gain.assign(128, 7.0f);
        attack.assign(128, 7.0f);
        const auto result = stage.processBlock(c.in, c.out, c.n, advance);
        EXPECT_FALSE(result.processed);
        EXPECT_EQ(gain[0], c.expected);
        EXPECT_EQ(gain[63], c.expected);
        EXPECT_EQ(gain[64], 7.0f);
        // twoLaneOut has no attack trace, so attack is checked only where one is given.
        if (c.out.attackTraceMs != nullptr)
        {
            EXPECT_EQ(attack[0], c.expected);
        }
        // No refusal moves lane 0's state.
        EXPECT_EQ(stage.laneState[0].gainDb, 0.0f);
    }
}

TEST(VrelBallisticsWrapper, NonFiniteInputsGiveFiniteReduction)
{
    // Each input array is offset by one position in this cycle, so NaN, the infinities, huge
    // magnitudes and -3 dB meet in changing combinations.
    const float bad[] = { kNaN, kInf, -kInf, 1.0e30f, -1.0e30f, -3.0f };
    const int n = 2400;
    for (int attack = 0; attack <= 6; ++attack)
    {
        for (int release = 0; release <= 6; ++release)
        {
            auto stage = makeStage(attack, release);
            Feed feed;
            for (int i = 0; i < n; ++i)
            {
                const std::size_t k = static_cast<std::size_t>(i);
                feed.staticGainDb.push_back(bad[k % 6]);
                feed.detectorLevelDb.push_back(bad[(k + 1) % 6]);
                feed.referenceLevelDb.push_back(bad[(k + 2) % 6]);
                // Each 250-sample run at -100 dB is longer than the 240-sample quiet window.
                feed.peakLevelDb.push_back(i % 500 < 250 ? bad[(k + 3) % 6] : -100.0f);
                feed.peakGainDb.push_back(bad[(k + 4) % 6]);
            }
            const auto trace = run(stage, feed);
            for (int i = 0; i < n; ++i)
            {
                const std::size_t k = static_cast<std::size_t>(i);
                // Every sample of all 49 code pairs must be finite and never a boost.
                ASSERT_TRUE(std::isfinite(trace.gainDb[k]) && trace.gainDb[k] <= 0.0f)
                    << "attack " << attack << " release " << release << " sample " << i;
                ASSERT_TRUE(std::isfinite(trace.attackMs[k]) && std::isfinite(trace.releaseS[k]));
            }
        }
    }
}

TEST(VrelBallisticsWrapper, LanesAreIndependentAndSettingsKeepTheEnvelopes)
{
    auto single = makeStage(2, 1);
    const auto expected = run(single, { steps({ { -6.0f, 480 } }) });

    auto stage = makeStage(2, 1, kRate, 2);
    const auto target = steps({ { -6.0f, 480 } });
    const std::vector<float> zeros(480, 0.0f);
    const float* staticGain[2] = { target.data(), zeros.data() };
    const float* level[2] = { zeros.data(), zeros.data() };
    // b is prefilled with 5, so the zeros written for lane 1 are visible.
    std::vector<float> a(480), b(480, 5.0f);
    float* gain[2] = { a.data(), b.data() };
    stage.processBlock({ staticGain, level, level, 2 }, { gain, nullptr, nullptr, 2 }, 480,
                       Ballistics::AdvancePolicy::Advance);
    // Lane 0 must match the one-lane trace exactly, and lane 1, fed 0 dB throughout, stays at
    // zero.
    EXPECT_EQ(a, expected.gainDb);
    EXPECT_EQ(b, zeros);

    // A code change keeps the reduction held.
    const float held = stage.laneState[0].gainDb;
    // A code change recomputes the fixed coefficients, here attack 4's 253 ms, without touching
    // the held gain.
    stage.setParams({ 4, 5 });
    EXPECT_EQ(stage.laneState[0].gainDb, held);
    EXPECT_EQ(stage.fixedAttackAlpha, Ballistics::alphaFromSeconds(0.253f, 48000.0f));

    // reset returns to neutral and restarts the automatic laws.
    stage.reset();
    EXPECT_EQ(stage.laneState[0].gainDb, 0.0f);
    EXPECT_EQ(stage.laneState[0].autoAttackMs, 30.0f);
    EXPECT_EQ(stage.laneState[0].autoReleaseS, 0.1f);
    EXPECT_EQ(stage.laneState[0].releaseBaseS, 0.16f);
    // 0.05 s at 48 kHz is 2400 samples.
    EXPECT_FLOAT_EQ(stage.laneState[0].autoSmoothCoeff, std::exp(-1.0f / 2400.0f));
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
