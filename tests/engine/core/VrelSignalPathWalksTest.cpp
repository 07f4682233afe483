// The signal path's one-walk roads (input copy, safety pass, trim and dry copy; makeup to the final
// safety pass) against the stage-by-stage road: bit for bit the same host output, telemetry and
// band reductions, block after block, over settings that take either road and changes between
// them.
#include "engine/core/VrelSignalPath.h"
#include "engine/core/VrelSignalPathWalks.h"
#include "support/EngineTestConstants.h"
#include "support/NonFiniteFloats.h"
#include "support/WideVectorRuns.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{

/// How the host hands its main channels over.
enum class Layout
{
    Separate,    ///< two buffers of their own
    SameBuffer,  ///< both channels are one buffer
    Overlapping, ///< channel 1 starts a few samples into channel 0
    // Only pointers[0] carries audio; channels() reports 1.
    Mono,
};

/// The host's main channels for one layout, refilled before every block.
struct HostChannels
{
    // storage holds 2 * kMaxBlock + 8 floats, so with Overlapping, where channel 1 starts 3
    // samples in, a block of kMaxBlock still fits. Channel 1 lives in other only in the Separate
    // and Mono layouts.
    explicit HostChannels(Layout hostLayout) : layout(hostLayout), storage(2 * kMaxBlock + 8, 0.0f), other(kMaxBlock, 0.0f)
    {
        pointers[0] = storage.data();
        // With SameBuffer and Overlapping both pointers alias storage. The fill loop writes
        // channel 0 first and channel 1 over it, and the engine's writes to channel 1 land on
        // channel 0's samples as well.
        pointers[1] = hostLayout == Layout::SameBuffer    ? storage.data()
                      : hostLayout == Layout::Overlapping ? storage.data() + 3
                                                      : other.data();
    }
    int channels() const { return layout == Layout::Mono ? 1 : 2; }

    Layout layout;
    std::vector<float> storage;
    std::vector<float> other;
    float* pointers[2]{};
};

/// A programme loud enough to compress, with a few hot and broken samples when asked.
float programme(int channel, long frame, bool broken)
{
    // frame counts across blocks, so the programme stays continuous whatever the block lengths.
    const double t = static_cast<double>(frame) / kRate;
    // A 220 Hz tone on channel 0 (330 Hz on channel 1) at 0.6, plus 3100 Hz at 0.25, so the peak
    // stays at or below 0.85.
    float x = static_cast<float>(0.6 * std::sin(2.0 * 3.14159265358979 * (220.0 + 110.0 * channel) * t) +
                                 0.25 * std::sin(2.0 * 3.14159265358979 * 3100.0 * t));
    // Broken samples fall at frames fixed by remainders, e.g. NaN at frames 13, 1010 and 2007. A
    // frame that matches several remainders takes the first branch that matches.
    if (broken)
    {
        if (frame % 997 == 13)
            x = kNaN;
        else if (frame % 1499 == 7)
            x = channel == 0 ? kInf : -kInf;
        else if (frame % 2203 == 100)
            x = 80.0f; // above +36 dBFS: starts the emergency mute
        else if (frame % 701 == 3)
            x = 1.0e-30f; // below the flush level
    }
    return x;
}

struct WalkCase
{
    const char* name;
    Layout layout;
    bool broken;
    std::function<void(VrelParameters&)> first;  ///< the settings of the first half
    std::function<void(VrelParameters&)> second; ///< and of the second
};

// Defaults with every band's threshold at -30 dB and both outer-band enables set to 1. Each round
// starts from these before the case applies its changes.
VrelParameters compressing()
{
    VrelParameters p = makeDefaultVrelParameters();
    for (VrelBandParameters& band : p.bands)
        band.thresholdDb = -30.0f;
    p.bandLowEnable = 1;
    p.bandHighEnable = 1;
    return p;
}

/// Runs the fused and the stage-by-stage engines side by side through blocks of many lengths.
void compareRoads(const WalkCase& c)
{
    SCOPED_TRACE(c.name);
    auto fused = std::make_unique<VrelSignalPath>();
    auto staged = std::make_unique<VrelSignalPath>();
    // Only staged sets stageByStage; fused keeps the default road.
    staged->stageByStage = true;
    HostChannels fusedHost(c.layout);
    HostChannels stagedHost(c.layout);
    for (VrelSignalPath* path : { fused.get(), staged.get() })
        path->prepare(kRate, kMaxBlock);

    // The lengths mix single samples, odd sizes and powers of two, so blocks end at many points of
    // the vector loops. The 14 lengths add up to 2015 frames per round.
    const int lengths[] = { 1, 64, 7, 512, 129, 2, 64, 333, 3, 256, 64, 511, 5, 64 };
    long frame = 0;
    // Rounds 0 to 3 apply c.first and rounds 4 to 7 apply c.second, so each case crosses one
    // change of settings at frame 8060.
    for (int round = 0; round < 8; ++round)
    {
        VrelParameters p = compressing();
        (round < 4 ? c.first : c.second)(p);
        fused->setParameters(p);
        staged->setParameters(p);
        for (const int n : lengths)
        {
            // process writes its result in place, so both hosts are refilled from the same
            // programme before every block.
            for (HostChannels* host : { &fusedHost, &stagedHost })
                for (int k = 0; k < host->channels(); ++k)
                    for (int i = 0; i < n; ++i)
                        host->pointers[k][i] = programme(k, frame + i, c.broken);
            fused->process({ fusedHost.pointers, nullptr, fusedHost.channels(), 0, n });
            staged->process({ stagedHost.pointers, nullptr, stagedHost.channels(), 0, n });
            frame += n;

            // The whole of storage and other is compared, not just n samples, so a write past the
            // block or into the wrong buffer by either road is caught. Comparing bits also makes
            // NaN payloads and signed zeros count.
            for (std::size_t i = 0; i < fusedHost.storage.size(); ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(fusedHost.storage[i]),
                          std::bit_cast<std::uint32_t>(stagedHost.storage[i]))
                    << "block of " << n << " ending at frame " << frame << ", sample " << i;
            for (std::size_t i = 0; i < fusedHost.other.size(); ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(fusedHost.other[i]),
                          std::bit_cast<std::uint32_t>(stagedHost.other[i]))
                    << "block of " << n << " ending at frame " << frame << ", channel 1 sample " << i;
            // Each side gets its own default fallback snapshot, so the comparison rests on what
            // each path reports.
            VrelTelemetrySnapshot fusedGood;
            VrelTelemetrySnapshot stagedGood;
            ASSERT_EQ(fused->telemetry(fusedGood), staged->telemetry(stagedGood)) << "frame " << frame;
            ASSERT_EQ(fused->safety.telemetry().nonFiniteDetected, staged->safety.telemetry().nonFiniteDetected);
            // Band reductions are compared bit for bit after every block, not only at the end of a
            // round.
            for (int b = 0; b < VrelSignalPath::kBands; ++b)
                for (int l = 0; l < VrelSignalPath::kLanes; ++l)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(fused->bandGainReductionDb(b, l)),
                              std::bit_cast<std::uint32_t>(staged->bandGainReductionDb(b, l)));
        }
    }
}

TEST(VrelSignalPathWalksTest, TheWalksMatchTheStageByStageRoad)
{
    // none keeps the compressing settings unchanged for that half.
    const auto none = [](VrelParameters&) {};
    // Every host layout appears, with and without broken input. Each second half either undoes the
    // first half's setting or changes it, so both roads see the switch between settings
    // mid-stream.
    const WalkCase cases[] = {
        { "stereo, defaults", Layout::Separate, false, none, none },
        { "stereo, broken input", Layout::Separate, true, none, none },
        { "mono, broken input", Layout::Mono, true, none, none },
        { "one buffer for both channels", Layout::SameBuffer, true, none, none },
        { "overlapping channels", Layout::Overlapping, false, none, none },
        { "makeup, colour and half mix", Layout::Separate, false,
          [](VrelParameters& p)
          {
              p.makeupGainDb = 4.5f;
              p.autoMakeup = 0;
              p.dryWetPct = 50.0f;
              p.colorMode = 1;
              p.drivePct = 40.0f;
          },
          [](VrelParameters& p) { p.dryWetPct = 0.0f; } },
        { "mono, dry only then wet", Layout::Mono, false, [](VrelParameters& p) { p.dryWetPct = 0.0f; },
          [](VrelParameters& p) { p.makeupGainDb = -3.0f; } },
        { "trims away from unity, then back", Layout::Separate, true,
          [](VrelParameters& p)
          {
              p.inputTrimDb = -6.0f;
              p.outputTrimDb = 3.0f;
          },
          [](VrelParameters&) {} },
        { "input trim only", Layout::Mono, false, [](VrelParameters& p) { p.inputTrimDb = 5.0f; }, none },
        { "bypass on, then off", Layout::Separate, false, [](VrelParameters& p) { p.bypass = 1; }, none },
        { "sidechain listen, then off", Layout::Separate, false, [](VrelParameters& p) { p.sidechainListen = 1; },
          none },
        { "lane B listen in M/S, then off", Layout::Separate, false,
          [](VrelParameters& p)
          {
              // Mode 2 with lane B listen; the second half keeps mode 2 but drops the listen.
              p.channelMode = 2;
              p.msListen = 2;
          },
          [](VrelParameters& p) { p.channelMode = 2; } },
        { "lane A listen in L/R, mono", Layout::Mono, false,
          [](VrelParameters& p)
          {
              // Mode 1 with lane A listen on a mono host; the second half drops the listen and
              // turns bypass on.
              p.channelMode = 1;
              p.msListen = 1;
          },
          [](VrelParameters& p) { p.bypass = 1; } },
        { "mix gliding from full to a quarter", Layout::Separate, true, none,
          [](VrelParameters& p) { p.dryWetPct = 25.0f; } },
    };
    for (const WalkCase& c : cases)
        compareRoads(c);
}

TEST(VrelSignalPathWalksTest, TheInputWalkCopiesAndSurveysLikeTheSampleRule)
{
    // Two channels, each with one hostile value (or none) at a position that moves through the
    // eight-, four- and one-lane parts of the loops, at both widths: the copies hold the input's
    // bits and each channel's survey is the sample rule's.
    const float hostile[] = { 0.25f, 0.9f, kNaN, kInf, 1.0e-30f, -0.0f, 70.0f, -3.0e38f };
    // Each pass runs under a WideVectorsScope set to wide, and both passes must give the same
    // copies and surveys.
    for (const bool wide : { false, true })
    {
        const test_support::WideVectorsScope widths(wide);
        for (const float left : hostile)
            for (const float right : hostile)
                for (int n = 1; n <= 24; n += 3)
                {
                    SCOPED_TRACE(testing::Message()
                                 << (wide ? "wide " : "four lanes ") << left << " " << right << " n " << n);
                    std::vector<float> in0(n, 0.125f);
                    std::vector<float> in1(n, -0.5f);
                    // The left value sits at the last index and the right one at two thirds of n,
                    // e.g. n = 10 puts them at 9 and 6. Stepping n by 3 moves them through the
                    // loop parts.
                    in0[static_cast<std::size_t>(n - 1)] = left;
                    in1[static_cast<std::size_t>((n * 2) / 3)] = right;
                    // Outputs start at 9, so a sample left unwritten fails the bit check.
                    std::vector<float> work0(n, 9.0f), work1(n, 9.0f), dry0(n, 9.0f), dry1(n, 9.0f);
                    const float* host[2] = { in0.data(), in1.data() };
                    float* work[2] = { work0.data(), work1.data() };
                    float* dry[2] = { dry0.data(), dry1.data() };
                    // copyInput fills one survey per channel while it copies. The expected survey
                    // comes from running surveySample over the same samples in order.
                    VrelSafetyWrapper::ChannelSurvey surveys[2];
                    VrelSignalPathWalks::copyInput(host, 2, work, dry, n, surveys);
                    for (int k = 0; k < 2; ++k)
                    {
                        const std::vector<float>& x = k == 0 ? in0 : in1;
                        VrelSafetyWrapper::ChannelSurvey expected;
                        for (int i = 0; i < n; ++i)
                        {
                            const auto at = static_cast<std::size_t>(i);
                            VrelSafetyWrapper::surveySample(x[at], expected);
                            const std::uint32_t bits = std::bit_cast<std::uint32_t>(x[at]);
                            // The work and dry copies must keep the input's exact bits: NaN,
                            // infinities, -0, 1e-30 and 70 all pass through unchanged at this
                            // stage.
                            ASSERT_EQ(std::bit_cast<std::uint32_t>(work[k][i]), bits);
                            ASSERT_EQ(std::bit_cast<std::uint32_t>(dry[k][i]), bits);
                        }
                        EXPECT_EQ(surveys[k].quiet, expected.quiet) << k;
                        EXPECT_EQ(surveys[k].inRange, expected.inRange) << k;
                        EXPECT_EQ(surveys[k].finite, expected.finite) << k;
                        EXPECT_EQ(surveys[k].clean, expected.clean) << k;
                    }
                }
    }
}

TEST(VrelSignalPathWalksTest, TheOutputWalkScalesMixesAndSanitizesLikeTheStages)
{
    // Every length from 1 to 40 covers the eight-, four- and one-lane parts of each loop.
    const float samples[] = { 0.5f, -0.25f, kNaN, kInf, 1.0e-30f, -0.0f, 70.0f, 0.75f, 3.0e38f, -1.0f };
    // b is the mix value passed to mixSample, including NaN and -0. A g of 1 takes the unscaled
    // path and 2 the scaled one.
    for (const float b : { 1.0f, 0.0f, 0.5f, kNaN, -0.0f })
        for (const float g : { 1.0f, 2.0f })
            for (int n = 1; n <= 40; ++n)
            {
                std::vector<float> wet(n);
                std::vector<float> dry(n);
                for (int i = 0; i < n; ++i)
                {
                    // wet cycles through the samples by index, while dry takes every third entry
                    // offset by one and halved. For example, i = 2 pairs a NaN wet sample with a
                    // dry 0.375.
                    wet[static_cast<std::size_t>(i)] = samples[i % 10];
                    dry[static_cast<std::size_t>(i)] = samples[(i * 3 + 1) % 10] * 0.5f;
                }
                // out starts at 9, so any sample finishOutput leaves unwritten shows up.
                std::vector<float> out(n, 9.0f);
                const float* wetIn[1] = { wet.data() };
                const float* dryIn[1] = { dry.data() };
                float* outCh[1] = { out.data() };
                VrelSafetyWrapper::ChannelSurvey survey;
                VrelSignalPathWalks::finishOutput(wetIn, dryIn, outCh, 1, n, { g, b }, &survey);
                VrelSafetyWrapper::ChannelSurvey expectedSurvey;
                for (int i = 0; i < n; ++i)
                {
                    const auto s = static_cast<std::size_t>(i);
                    // The expected value follows the stages in order: scale only when g is not 1,
                    // mix with dry, then replace any non-finite result with 0.
                    const float scaled = g != 1.0f ? wet[s] * g : wet[s];
                    const float mixed = VrelDryWetWrapper::mixSample(dry[s], scaled, b);
                    const float expected = std::isfinite(mixed) ? mixed : 0.0f;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(out[s]), std::bit_cast<std::uint32_t>(expected))
                        << "n " << n << " i " << i << " b " << b << " g " << g;
                    // The expected survey is built from the sanitized values, not the raw mix, so
                    // the walk's survey must describe what it actually wrote.
                    VrelSafetyWrapper::surveySample(expected, expectedSurvey);
                }
                EXPECT_EQ(survey.quiet, expectedSurvey.quiet);
                EXPECT_EQ(survey.inRange, expectedSurvey.inRange);
                EXPECT_EQ(survey.finite, expectedSurvey.finite);
                EXPECT_EQ(survey.clean, expectedSurvey.clean);
            }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
