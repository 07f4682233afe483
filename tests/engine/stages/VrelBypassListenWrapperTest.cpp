/*
 * Exercises VrelBypassListenWrapper, which picks one of four sources (processed, dry, sidechain
 * listen, channel listen) and moves between them with a linear crossfade about 5 ms long. The
 * Sources fixture fills every input with its own constant and runs a stereo block whose two
 * channels read the same buffers, so each output sample shows which mixture was heard and the
 * channels must agree. Each test calls setParams, which chooses the target and starts a fade at
 * once, then processBlock, which plays the fade and settles; telemetry and the stage's source
 * members are checked between calls.
 */
#include "engine/stages/VrelBypassListenWrapper.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using Source = VrelBypassListenWrapper::Source;

// Each source is a constant of its own, so an output value names the mixture heard.
constexpr float kProcessed = 1.0f;
constexpr float kDry = 2.0f;
constexpr float kSidechain = 3.0f;
constexpr float kChannel = 4.0f;

// Owns one buffer per input and the two outputs, all n samples long; run uses the output length as
// the block length.
struct Sources
{
    // Outputs start at -1, which no blend of the positive source constants can give, so samples
    // left unwritten by a refused call stay visible.
    explicit Sources(int n)
        : processed(static_cast<std::size_t>(n), kProcessed), dry(static_cast<std::size_t>(n), kDry),
          sidechain(static_cast<std::size_t>(n), kSidechain), channel(static_cast<std::size_t>(n), kChannel),
          outL(static_cast<std::size_t>(n), -1.0f), outR(static_cast<std::size_t>(n), -1.0f)
    {
    }

    /// Runs one block; returns the left output.
    std::vector<float> run(VrelBypassListenWrapper& stage)
    {
        const int n = static_cast<int>(outL.size());
        // Both channels of each input point at the same buffer, which is why run can demand outL
        // == outR.
        const float* p[2] = { processed.data(), processed.data() };
        const float* d[2] = { dry.data(), dry.data() };
        const float* s[2] = { sidechain.data(), sidechain.data() };
        const float* c[2] = { channel.data(), channel.data() };
        float* out[2] = { outL.data(), outR.data() };
        // The stage takes dry before processed, unlike the field order here; the return value
        // records whether the call was accepted.
        accepted = stage.processBlock(out, d, p, s, c, 2, n);
        EXPECT_EQ(outL, outR);
        return outL;
    }

    std::vector<float> processed, dry, sidechain, channel, outL, outR;
    bool accepted = false;
};

// Blocks in these tests stay within the 1024-sample limit given to prepare;
// RefusedCallsAreReported relies on 1025 going over it.
VrelBypassListenWrapper makeStage(double rate = 48000.0)
{
    VrelBypassListenWrapper stage;
    stage.prepare(rate, 1024);
    return stage;
}

/// Checks that out runs linearly from `from` to `to` over `length` samples from `start`.
void expectLinearFade(const std::vector<float>& out, int start, int length, float from, float to)
{
    for (int k = 0; k < length; ++k)
    {
        // The weight steps by 1/(length-1), e.g. 1/239 for 240 samples, and the last sample must
        // reach the target exactly rather than nearly.
        const float v = k == length - 1 ? 1.0f : static_cast<float>(k) / static_cast<float>(length - 1);
        ASSERT_NEAR(out[static_cast<std::size_t>(start + k)], from * (1.0f - v) + to * v, 5e-5f)
            << "sample " << k;
    }
}

TEST(VrelBypassListenWrapper, CrossfadeLengthIsFiveMilliseconds)
{
    struct Case
    {
        const char* name;
        double rate;
        int samples;
    };
    // 5 ms rounds to whole samples: 44100 × 0.005 = 220.5 gives 221 and 100 × 0.005 = 0.5 gives 1,
    // while zero and non-finite rates fall back to the 48 kHz length of 240.
    const Case cases[] = {
        { "48 kHz", 48000.0, 240 },
        { "44.1 kHz", 44100.0, 221 },
        { "96 kHz", 96000.0, 480 },
        { "192 kHz", 192000.0, 960 },
        { "0 Hz", 0.0, 240 },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), 240 },
        { "infinite", std::numeric_limits<double>::infinity(), 240 },
        { "100 Hz", 100.0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VrelBypassListenWrapper::computeCrossfadeSamples(c.rate), c.samples);
    }
}

TEST(VrelBypassListenWrapper, BypassFadesToDryAndBack)
{
    for (const double rate : { 48000.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE(rate);
        const int length = VrelBypassListenWrapper::computeCrossfadeSamples(rate);
        VrelBypassListenWrapper stage = makeStage(rate);
        Sources sources(1024);
        // With no params set the stage plays the processed source alone.
        EXPECT_EQ(sources.run(stage), std::vector<float>(1024, kProcessed));

        stage.setParams({ 1, 0, 0 });
        // setParams alone, before any block, already reports bypass and a running crossfade.
        EXPECT_TRUE(stage.telemetry().bypassActive);
        EXPECT_TRUE(stage.telemetry().crossfading);
        std::vector<float> out = sources.run(stage);
        expectLinearFade(out, 0, length, kProcessed, kDry);
        // Past the fade every sample is exactly dry, and the same block ends the crossfade and
        // settles on Dry.
        for (int i = length; i < 1024; ++i)
            ASSERT_EQ(out[static_cast<std::size_t>(i)], kDry);
        EXPECT_FALSE(stage.telemetry().crossfading);
        EXPECT_EQ(stage.settledSource, Source::Dry);

        stage.setParams({ 0, 0, 0 });
        out = sources.run(stage);
        expectLinearFade(out, 0, length, kDry, kProcessed);
    }
}

TEST(VrelBypassListenWrapper, CrossfadeWeightsAtFortyEightKilohertz)
{
    VrelBypassListenWrapper stage = makeStage();
    Sources sources(256);
    sources.processed.assign(256, 0.0f);
    sources.dry.assign(256, 1.0f);
    stage.setParams({ 1, 0, 0 });
    const std::vector<float> out = sources.run(stage);
    // Processed 0 and dry 1 make the output equal the fade weight: sample k is k/239 and sample
    // 239 is exactly 1.
    for (int k = 0; k < 239; ++k)
        ASSERT_NEAR(out[static_cast<std::size_t>(k)], static_cast<float>(k) / 239.0f, 2e-5f);
    EXPECT_EQ(out[239], 1.0f);
}

TEST(VrelBypassListenWrapper, ChangeDuringCrossfadeRestartsFromSettledSource)
{
    VrelBypassListenWrapper stage = makeStage();
    Sources first(100);
    stage.setParams({ 1, 0, 0 }); // processed -> dry
    first.run(stage);
    stage.setParams({ 1, 1, 0 }); // sidechain listen, 100 samples in
    // The fade restarts from the settled source, not from the 100/239 blend reached so far.
    EXPECT_EQ(stage.fromSource, Source::Processed);
    EXPECT_EQ(stage.targetSource, Source::SidechainListen);
    Sources second(300);
    const std::vector<float> out = second.run(stage);
    // The last block ended near 1 + 100/239 ≈ 1.42, and the new fade starts again at exactly
    // kProcessed.
    EXPECT_EQ(out[0], kProcessed) << "jumps back to the settled source";
    expectLinearFade(out, 0, 240, kProcessed, kSidechain);
    EXPECT_EQ(out[299], kSidechain);
}

TEST(VrelBypassListenWrapper, SidechainListenWhileBypassedFadesFromDry)
{
    VrelBypassListenWrapper stage = makeStage();
    Sources sources(512);
    stage.setParams({ 1, 0, 0 });
    // 512 samples outlast the 240-sample fade, so the stage has settled on Dry.
    sources.run(stage);
    stage.setParams({ 1, 1, 0 });
    // Listening code 1 is sidechain listen; the SourceSelection table gives 2 and 3 for the two
    // channel lanes.
    EXPECT_EQ(stage.telemetry().listening, 1);
    const std::vector<float> out = sources.run(stage);
    expectLinearFade(out, 0, 240, kDry, kSidechain);
}

TEST(VrelBypassListenWrapper, SourceSelection)
{
    struct Case
    {
        const char* name;
        BypassListenParams params;
        Source source;
        std::uint8_t storedListen;
        std::uint8_t listening;
    };
    // Only bypass == 1 bypasses and only listen 1 or 2 selects a lane, anything else being stored
    // as 0; any nonzero sidechain value wins while the stored lane stays, so the reported
    // listening code follows the chosen source rather than the stored listen.
    const Case cases[] = {
        { "nothing", { 0, 0, 0 }, Source::Processed, 0, 0 },
        { "bypass", { 1, 0, 0 }, Source::Dry, 0, 0 },
        { "bypass value 2 is not bypass", { 2, 0, 0 }, Source::Processed, 0, 0 },
        { "listen 5 is no listen", { 1, 0, 5 }, Source::Dry, 0, 0 },
        { "lane A listen beats bypass", { 1, 0, 1 }, Source::ChannelListen, 1, 2 },
        { "lane B listen", { 0, 0, 2 }, Source::ChannelListen, 2, 3 },
        { "sidechain listen beats everything", { 1, 7, 2 }, Source::SidechainListen, 2, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelBypassListenWrapper stage = makeStage();
        stage.setParams(c.params);
        EXPECT_EQ(stage.targetSource, c.source);
        EXPECT_EQ(stage.params.listen, c.storedListen);
        EXPECT_EQ(stage.telemetry().listening, c.listening);
        Sources sources(512);
        const std::vector<float> out = sources.run(stage);
        // Indexed by the Source value, so the test relies on this order matching Processed, Dry,
        // SidechainListen, ChannelListen.
        const float expected[] = { kProcessed, kDry, kSidechain, kChannel };
        // 512 samples outlast the fade, so the last sample is the settled target alone.
        EXPECT_EQ(out.back(), expected[static_cast<int>(c.source)]);
    }
}

TEST(VrelBypassListenWrapper, RepeatedParamsDoNotRestartTheFade)
{
    VrelBypassListenWrapper stage = makeStage();
    Sources sources(120);
    stage.setParams({ 1, 0, 0 });
    sources.run(stage);
    stage.setParams({ 1, 0, 0 });
    const std::vector<float> out = sources.run(stage);
    // Sample 0 of the second block continues at fade step 120: 1 + 1 × 120/239 ≈ 1.502, so
    // identical params did not restart the fade.
    EXPECT_NEAR(out[0], kProcessed + (kDry - kProcessed) * 120.0f / 239.0f, 1e-5f);
}

TEST(VrelBypassListenWrapper, RefusedCallsAreReported)
{
    VrelBypassListenWrapper stage = makeStage();
    std::vector<float> processed(64, kProcessed), outL(64, -1.0f), outR(64, -1.0f);
    const float* p[2] = { processed.data(), processed.data() };
    float* out[2] = { outL.data(), outR.data() };
    // One channel.
    EXPECT_FALSE(stage.processBlock(out, p, p, p, p, 1, 64));
    // The selected source is missing.
    stage.setParams({ 0, 1, 0 });
    // Sidechain listen is selected but no sidechain buffer is given.
    EXPECT_FALSE(stage.processBlock(out, p, p, nullptr, p, 2, 64));
    // Longer than the limit, and before prepare.
    EXPECT_FALSE(stage.processBlock(out, p, p, p, p, 2, 1025));
    VrelBypassListenWrapper unprepared;
    // A stage never prepared refuses any block.
    EXPECT_FALSE(unprepared.processBlock(out, p, p, p, p, 2, 64));
    // None of the refused calls wrote to the outputs.
    EXPECT_EQ(outL, std::vector<float>(64, -1.0f));
    EXPECT_EQ(outR, std::vector<float>(64, -1.0f));
    // While a crossfade runs its from-source is needed as well.
    stage.reset();
    stage.setParams({ 1, 0, 0 });
    // The fade from processed to dry needs both buffers, and processed (the third argument) is
    // null here.
    EXPECT_FALSE(stage.processBlock(out, p, nullptr, p, p, 2, 64));
    EXPECT_TRUE(stage.processBlock(out, p, p, p, p, 2, 64));
}

TEST(VrelBypassListenWrapper, ResetEndsTheCrossfadeOnProcessed)
{
    VrelBypassListenWrapper stage = makeStage();
    Sources sources(64);
    stage.setParams({ 0, 1, 0 });
    sources.run(stage);
    // Reset lands in the middle of the 240-sample fade, 64 samples in.
    stage.reset();
    EXPECT_FALSE(stage.telemetry().crossfading);
    EXPECT_EQ(sources.run(stage), std::vector<float>(64, kProcessed));

    // An immediate switch at a tiny rate.
    VrelBypassListenWrapper slow = makeStage(100.0);
    // At 100 Hz the fade is a single sample, which is already fully dry.
    slow.setParams({ 1, 0, 0 });
    EXPECT_EQ(sources.run(slow), std::vector<float>(64, kDry));
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
