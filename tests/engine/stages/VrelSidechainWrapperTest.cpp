/*
 * Tests a sidechain stage that picks a detector source, either the main input or a host sidechain,
 * and runs it through a per-channel high-pass and tilt filter chain. It writes a detector feed
 * and, when listening, the same feed again to listen outputs. A hand-built chain of
 * SidechainHighPassSelector and SidechainTiltFilter, stepped one sample at a time, serves as the
 * reference. The stage's stereo and wide-vector paths must match that reference's output and
 * filter state bit for bit, over hostile samples, injected filter state and every block split.
 * Further tests cover parameter and prepare sanitising, refused blocks, the shape of the filtered
 * feed and moving a stage.
 */
#include "engine/stages/VrelSidechainWrapper.h"

#include "support/SineGain.h"
#include "support/WideVectorRuns.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using Wrapper = VrelSidechainWrapper;
using test_support::makeSine;

// Outputs start at this value, so a sample still equal to it shows the stage left that output
// untouched.
constexpr float kSentinel = 7.0f;

/// Two channels of n samples with their pointer arrays.
struct Channels
{
    // Both channels start filled with the same value, the sentinel unless told otherwise.
    explicit Channels(int n, float value = kSentinel)
        : data(2, std::vector<float>(static_cast<std::size_t>(n), value))
    {
    }
    float* const* write() { return writePointers.data(); }
    const float* const* read() { return readPointers.data(); }

    std::vector<std::vector<float>> data;
    // The pointer arrays are declared after data, so they are built after it and point into its
    // buffers; reordering the members would make them read data before it exists.
    std::vector<float*> writePointers{ data[0].data(), data[1].data() };
    std::vector<const float*> readPointers{ data[0].data(), data[1].data() };
};

// Every stage here has a 512-sample block limit and two sidechain channels before its parameters
// are set.
Wrapper makeWrapper(const Wrapper::Params& params, double rate = 48000.0)
{
    Wrapper wrapper;
    wrapper.prepare(rate, 512, 2);
    wrapper.setParams(params);
    return wrapper;
}

/// The same high-pass and tilt chain, built by hand, over a whole signal.
std::vector<float> referenceChain(const std::vector<float>& x, const Wrapper::Params& params,
                                  double rate = 48000.0)
{
    // The reference uses the same filter classes, rate, block limit and code-to-selection mapping,
    // so only the stage's routing and block processing differ from it.
    filters::SidechainHighPassSelector hp;
    filters::SidechainTiltFilter tilt;
    hp.prepare(rate, 512);
    tilt.prepare(rate);
    hp.setSelection(Wrapper::mapHpf(params.highPassCode));
    tilt.setTiltDbPerOctave(params.tiltDbPerOct);
    std::vector<float> y(x.size());
    // High-pass first, then tilt, one sample at a time, with no block boundaries.
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = tilt.processSample(hp.processSample(x[i]));
    return y;
}

Wrapper::OutputBlock outputs(Channels& detector, Channels& listen, int count)
{
    // Detector and listen arrays get the same channel count.
    return { detector.write(), count, listen.write(), count };
}

TEST(VrelSidechainWrapper, SourceSelection)
{
    constexpr int n = 256;
    const std::vector<float> mainLeft = makeSine(1000.0, 48000.0, n);
    const std::vector<float> mainRight = makeSine(300.0, 48000.0, n, 0.25);
    const std::vector<float> sidechain = makeSine(200.0, 48000.0, n);
    // Silence is the expected feed for a missing source and the expected listen feed when
    // listening is off.
    const std::vector<float> silence(n, 0.0f);
    const float* mainChannels[2] = { mainLeft.data(), mainRight.data() };
    const float* sidechainChannels[1] = { sidechain.data() };
    struct Case
    {
        const char* name;
        Wrapper::Params params;
        int mainCount;
        bool hostSidechain;
        const std::vector<float>* heard[2]; ///< what each detector channel filters
        bool missing;
    };
    // Params fields are source, high-pass code, tilt in dB per octave and listen. Source 1 asks
    // for the external sidechain, source 0 for the main input.
    const Case cases[] = {
        { "external without a sidechain hears silence",
          { 1, 3, 2.0f, true },
          2,
          false,
          { &silence, &silence },
          true },
        { "mono external sidechain feeds both channels",
          { 1, 5, -3.0f, false },
          2,
          true,
          { &sidechain, &sidechain },
          false },
        { "internal stereo", { 0, 1, 1.5f, true }, 2, true, { &mainLeft, &mainRight }, false },
        { "internal mono copies channel 0", { 0, 1, 1.5f, true }, 1, false, { &mainLeft, &mainLeft }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Wrapper wrapper = makeWrapper(c.params);
        Channels detector(n);
        Channels listen(n);
        // Without a host sidechain the pointer is null and the count 0; the last field is the
        // host's flag for offering one.
        const Wrapper::InputBlock in{ mainChannels, c.mainCount,
                                      c.hostSidechain ? sidechainChannels : nullptr, c.hostSidechain ? 1 : 0,
                                      c.hostSidechain };
        const Wrapper::Result result = wrapper.processBlock(in, outputs(detector, listen, 2), n);
        // externalMissing is raised only when source 1 asks for a sidechain the host does not
        // give; useExternal matches the host flag in every case here.
        EXPECT_EQ(result.externalMissing, c.missing);
        EXPECT_EQ(result.useExternal, c.hostSidechain);
        for (int k = 0; k < 2; ++k)
        {
            // Each detector channel must equal, exactly, the reference chain over what it should
            // hear: the mono sidechain on both channels, or main channel 0 twice when the main
            // input is mono.
            const std::vector<float> expected = referenceChain(*c.heard[k], c.params);
            EXPECT_EQ(detector.data[k], expected);
            // The listen feed carries the detector feed while listening, else silence.
            EXPECT_EQ(listen.data[k], c.params.listen ? expected : silence);
        }
    }
}

TEST(VrelSidechainWrapper, StereoBlocksGiveTheBitsOfTheChannelByChannelChain)
{
    // Both channels run side by side, the sections of each as a pipeline over the block; a block
    // that meets a value that resets a filter (a non-finite one, an overflow) runs again channel
    // by channel. Either way, for any block size, every sample must carry the bits of the plain
    // chain.
    constexpr int n = 4096;
    std::vector<float> left = makeSine(90.0, 48000.0, n, 0.8);
    std::vector<float> right = makeSine(2500.0, 48000.0, n, 0.3);
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               3.0e38f, -3.0e38f, 1.0e-39f, 1.0e-21f, -0.0f };
    for (std::size_t i = 0; i < std::size(specials); ++i)
    {
        // Left specials span samples 600 to 822 and right ones 1700 to 2018, so each channel meets
        // them while the other runs normally.
        left[600 + 37 * i] = specials[i];
        right[1700 + 53 * i] = specials[i];
    }
    // Runs of zeros, tiny normals and subnormals of both signs drive the filter state through its
    // decay toward zero.
    std::fill(left.begin() + 2500, left.begin() + 3300, 0.0f);
    std::fill(right.begin() + 2400, right.begin() + 3300, 1.0e-22f);
    std::fill(left.begin() + 3500, left.begin() + 3700, 1.0e-40f);
    std::fill(right.begin() + 3600, right.begin() + 3800, -1.0e-40f);
    // High-pass codes from 0 to 8 with tilts inside the range and at its ±6 ends, with listen both
    // on and off.
    for (const Wrapper::Params params : { Wrapper::Params{ 0, 0, 0.0f, false }, Wrapper::Params{ 0, 3, 2.0f, true },
                                          Wrapper::Params{ 0, 8, -6.0f, false }, Wrapper::Params{ 0, 0, 6.0f, true },
                                          Wrapper::Params{ 0, 1, 0.0f, false }, Wrapper::Params{ 0, 5, 0.5f, false },
                                          Wrapper::Params{ 0, 0, -1.0f, true } })
    {
        SCOPED_TRACE(static_cast<int>(params.highPassCode));
        SCOPED_TRACE(params.tiltDbPerOct);
        // Blocks shorter than the pipeline, as long as it, and longer, in a repeating pattern.
        for (const std::vector<int>& sizes : std::initializer_list<std::vector<int>>{
                 { 300 }, { 1, 2, 3, 4, 5, 6, 7 }, { 512, 1, 9, 64, 5 } })
        {
            SCOPED_TRACE(sizes.front());
            Wrapper wrapper = makeWrapper(params);
            Channels detector(n);
            Channels listen(n);
            // Sizes are cycled by block index. The step uses the same index as the block's count,
            // then moves it on.
            const auto sizeOf = [&sizes](int block) { return sizes[static_cast<std::size_t>(block) % sizes.size()]; };
            for (int start = 0, block = 0; start < n; start += sizeOf(block++))
            {
                // The last block is cut to what remains of n.
                const int count = std::min(sizeOf(block), n - start);
                const float* in[2] = { left.data() + start, right.data() + start };
                float* det[2] = { detector.data[0].data() + start, detector.data[1].data() + start };
                float* lis[2] = { listen.data[0].data() + start, listen.data[1].data() + start };
                wrapper.processBlock({ in, 2, nullptr, 0, false }, { det, 2, lis, 2 }, count);
            }
            // The reference runs each whole channel without blocks, so any state not carried
            // across a block edge shows up here.
            const std::vector<float> expected[2] = { referenceChain(left, params), referenceChain(right, params) };
            for (std::size_t k = 0; k < 2; ++k)
                for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
                {
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(detector.data[k][i]), std::bit_cast<std::uint32_t>(expected[k][i]))
                        << "channel " << k << " sample " << i;
                    // With listen off, the listen feed must be +0 by its bits.
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(listen.data[k][i]),
                              std::bit_cast<std::uint32_t>(params.listen ? expected[k][i] : 0.0f));
                }
        }
    }
}

/// Two channels of a sine each with bursts of NaN, infinities, 1e30, overflow-sized values,
/// subnormals and silence in different places per channel.
std::array<std::vector<float>, 2> hostileStereo(int n)
{
    // A 70 Hz and a 3100 Hz sine, so the two channels differ throughout.
    std::array<std::vector<float>, 2> x{ makeSine(70.0, 48000.0, n, 0.9), makeSine(3100.0, 48000.0, n, 0.25) };
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f, 3.0e38f,
                               1.0e-39f, 1.0e-21f, -0.0f };
    for (std::size_t i = 0; i < std::size(specials); ++i)
    {
        x[0][700 + 41 * i] = specials[i];
        x[1][1900 + 29 * i] = specials[i];
    }
    // The ±1e30 runs last 60 and 70 samples and overlap in time across the two channels.
    std::fill(x[0].begin() + 1200, x[0].begin() + 1260, 1.0e30f);
    std::fill(x[1].begin() + 1230, x[1].begin() + 1300, -1.0e30f);
    std::fill(x[0].begin() + 2500, x[0].begin() + 3000, 0.0f);
    std::fill(x[1].begin() + 2600, x[1].begin() + 2900, 1.0e-40f);
    return x;
}

/// Detector and listen outputs of a stereo run, and every state word of both channels' filters
/// after every block.
struct StereoRun
{
    // Detector then listen output of channel 0, then the same for channel 1, n samples each.
    std::vector<float> samples;
    // After every block: both high-pass words, then both words of each tilt section, for channel 0
    // then channel 1.
    std::vector<double> state;
    // Channel 0's active tilt section count after every block.
    std::vector<int> tiltSections;
};

StereoRun runStereo(const Wrapper::Params& params, const std::array<std::vector<float>, 2>& x,
                    const std::vector<int>& sizes)
{
    const int n = static_cast<int>(x[0].size());
    Wrapper wrapper = makeWrapper(params);
    Channels detector(n);
    Channels listen(n);
    StereoRun run;
    // start advances by the count actually used, so the short last block ends the loop.
    for (int start = 0, block = 0; start < n; ++block)
    {
        const int count = std::min(sizes[static_cast<std::size_t>(block) % sizes.size()], n - start);
        const float* in[2] = { x[0].data() + start, x[1].data() + start };
        float* det[2] = { detector.data[0].data() + start, detector.data[1].data() + start };
        float* lis[2] = { listen.data[0].data() + start, listen.data[1].data() + start };
        wrapper.processBlock({ in, 2, nullptr, 0, false }, { det, 2, lis, 2 }, count);
        start += count;
        for (std::size_t c = 0; c < 2; ++c)
        {
            run.state.push_back(wrapper.highPass[c].z1);
            run.state.push_back(wrapper.highPass[c].z2);
            // Every section in the array is recorded, active or not, so the two runs must agree on
            // unused sections too.
            for (const filters::SidechainTiltFilter::Section& section : wrapper.tilt[c].sections)
            {
                run.state.push_back(section.z1);
                run.state.push_back(section.z2);
            }
        }
        run.tiltSections.push_back(wrapper.tilt[0].getActiveSectionCount());
    }
    for (std::size_t c = 0; c < 2; ++c)
    {
        run.samples.insert(run.samples.end(), detector.data[c].begin(), detector.data[c].end());
        run.samples.insert(run.samples.end(), listen.data[c].begin(), listen.data[c].end());
    }
    return run;
}

/// Runs x in blocks of `sizes` (cycled) with and without wide vectors and checks that every
/// output sample and every filter state word after every block are the same; returns whether a
/// block ran four tilt sections.
bool expectWideRunMatchesFourLaneRun(const Wrapper::Params& params, const std::array<std::vector<float>, 2>& x,
                                     const std::vector<int>& sizes)
{
    const auto runs = test_support::narrowAndWide([&] { return runStereo(params, x, sizes); });
    // A run that never took the wide path would match trivially, so it is checked that one did.
    EXPECT_TRUE(runs.wideRan);
    EXPECT_EQ(runs.wide.samples.size(), runs.narrow.samples.size());
    // Only the first differing sample is reported, to keep a failure short.
    for (std::size_t i = 0; i < std::min(runs.wide.samples.size(), runs.narrow.samples.size()); ++i)
        if (std::bit_cast<std::uint32_t>(runs.wide.samples[i]) != std::bit_cast<std::uint32_t>(runs.narrow.samples[i]))
        {
            ADD_FAILURE() << "sample " << i;
            break;
        }
    EXPECT_EQ(runs.wide.state.size(), runs.narrow.state.size());
    // State words are compared as 64-bit patterns, so NaN payloads and -0 count as differences.
    for (std::size_t i = 0; i < std::min(runs.wide.state.size(), runs.narrow.state.size()); ++i)
        if (std::bit_cast<std::uint64_t>(runs.wide.state[i]) != std::bit_cast<std::uint64_t>(runs.narrow.state[i]))
        {
            ADD_FAILURE() << "state word " << i;
            break;
        }
    // The caller learns whether any block ran four tilt sections; without one, the four-section
    // case of the wide path went unexercised.
    return std::count(runs.wide.tiltSections.begin(), runs.wide.tiltSections.end(), 4) > 0;
}

TEST(VrelSidechainWrapper, WideTiltQuadsGiveTheBitsOfTheFourLaneChain)
{
    // With AVX2 the tilt sections of a stereo block run two per 256-bit vector. Over hostile
    // bursts, with the high-pass on and off, blocks shorter than the pipeline and longer, every
    // output sample and every filter state word after every block must equal the four-lane run.
    if (!test_support::machineHasWideVectors())
        GTEST_SKIP() << "no AVX2 on this machine";
    const std::array<std::vector<float>, 2> x = hostileStereo(4096);
    bool sawFourSections = false;
    for (const Wrapper::Params params : { Wrapper::Params{ 0, 0, 2.0f, true }, Wrapper::Params{ 0, 4, -6.0f, true },
                                          Wrapper::Params{ 0, 8, 6.0f, false }, Wrapper::Params{ 0, 1, 0.25f, true },
                                          Wrapper::Params{ 0, 0, -0.5f, false } })
    {
        SCOPED_TRACE(static_cast<int>(params.highPassCode));
        SCOPED_TRACE(params.tiltDbPerOct);
        for (const std::vector<int>& sizes :
             std::initializer_list<std::vector<int>>{ { 512 }, { 1, 2, 3, 4, 5, 6, 7 }, { 300, 1, 9, 64, 5 } })
        {
            SCOPED_TRACE(sizes.front());
            // The call comes before ||, so it runs for every setting even after four sections have
            // been seen.
            sawFourSections = expectWideRunMatchesFourLaneRun(params, x, sizes) || sawFourSections;
            // Stops at the first failing setting, so one fault is not repeated for every later
            // case.
            if (HasFailure())
                return;
        }
    }
    // At least one setting must have used four tilt sections.
    EXPECT_TRUE(sawFourSections);
}

TEST(VrelSidechainWrapper, WideTiltQuadsFlushAtEveryPlaceOfABlockAsTheFourLaneChain)
{
    // A burst decaying into silence: each state word of the filters falls through its flush
    // threshold once. Blocks of every alignment put those first flushes at every place of a
    // block, the first and last steps of the pipeline among them, where only some stages run.
    if (!test_support::machineHasWideVectors())
        GTEST_SKIP() << "no AVX2 on this machine";
    // 20000 samples leave a long silence after the bursts end at 400 and 650, for each state word
    // to decay through its flush threshold.
    std::array<std::vector<float>, 2> x{ makeSine(110.0, 48000.0, 20000, 0.5),
                                         makeSine(2300.0, 48000.0, 20000, 0.7) };
    std::fill(x[0].begin() + 400, x[0].end(), 0.0f);
    std::fill(x[1].begin() + 650, x[1].end(), 0.0f);
    for (const Wrapper::Params params : { Wrapper::Params{ 0, 4, -6.0f, false }, Wrapper::Params{ 0, 0, 6.0f, false } })
    {
        SCOPED_TRACE(static_cast<int>(params.highPassCode));
        // A first block of 1 to 64 samples followed by blocks of 64 moves each flush by one place
        // per case, covering every position in a block.
        for (int first = 1; first <= 64; ++first)
        {
            SCOPED_TRACE(first);
            // Both settings must reach four tilt sections, so the four-section case is covered at
            // every alignment.
            ASSERT_TRUE(expectWideRunMatchesFourLaneRun(params, x, { first, 64 }));
            if (HasFailure())
                return;
        }
    }
}

TEST(VrelSidechainWrapper, StereoStateMatchesTheChannelByChannelChainAfterEveryBlock)
{
    // Stereo blocks against each channel's own high-pass and tilt stepped sample by sample, with
    // the wide kernels off and on: every output sample and every state word after every block
    // must match, over hostile bursts and with hostile high-pass state put into both before
    // some blocks (a state word so large that the next state overflows while the output is
    // still finite, infinities, NaN).
    const std::array<std::vector<float>, 2> x = hostileStereo(4096);
    const double big = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // High-pass state words put in, channel by channel, before some blocks (among them blocks of
    // one sample, whose last sample is their first).
    const std::array<std::array<double, 4>, 8> injected{ { { big, 0.0, -big, 0.0 }, { 0.0, big, 0.0, -big },
                                                           { 0.0, inf, 0.0, -inf }, { 0.9 * big, 0.9 * big, 1.0e30, -1.0e30 },
                                                           { inf, 0.0, 0.0, -inf }, { nan, 0.0, 0.0, nan },
                                                           { 0.0, nan, 1.0e300, 0.0 }, { 0.0, 1.0e300, -1.0e300, 0.0 } } };
    // Each injected group holds channel 0's z1 and z2, then channel 1's.
    for (const bool wide : { false, true })
        for (const Wrapper::Params params : { Wrapper::Params{ 0, 3, 0.0f, false }, Wrapper::Params{ 0, 5, 2.0f, true },
                                              Wrapper::Params{ 0, 8, -6.0f, false }, Wrapper::Params{ 0, 0, 1.0f, true },
                                              Wrapper::Params{ 0, 8, 0.0f, true } })
            for (const std::vector<int>& sizes :
                 std::initializer_list<std::vector<int>>{ { 512 }, { 1, 2, 3, 4, 5, 6, 7 }, { 300, 1, 9, 64, 5 } })
            {
                SCOPED_TRACE(wide);
                SCOPED_TRACE(static_cast<int>(params.highPassCode));
                SCOPED_TRACE(params.tiltDbPerOct);
                SCOPED_TRACE(sizes.front());
                const test_support::WideVectorsScope scope(wide);
                const int n = static_cast<int>(x[0].size());
                Wrapper wrapper = makeWrapper(params);
                Channels detector(n);
                Channels listen(n);
                std::array<filters::SidechainHighPassSelector, 2> hp;
                std::array<filters::SidechainTiltFilter, 2> tilt;
                for (std::size_t c = 0; c < 2; ++c)
                {
                    hp[c].prepare(48000.0, 512);
                    tilt[c].prepare(48000.0);
                    hp[c].setSelection(Wrapper::mapHpf(params.highPassCode));
                    tilt[c].setTiltDbPerOctave(params.tiltDbPerOct);
                }
                std::size_t injections = 0;
                for (int start = 0, block = 0; start < n; ++block)
                {
                    const int count = std::min(sizes[static_cast<std::size_t>(block) % sizes.size()], n - start);
                    // Injection happens every fifth block and before every one-sample block.
                    if (block % 5 == 3 || count == 1)
                    {
                        const std::array<double, 4>& words = injected[injections++ % injected.size()];
                        for (std::size_t c = 0; c < 2; ++c)
                        {
                            // The same words go into the stage and the reference, so both must
                            // then reach the same next state bit for bit, even through overflow,
                            // infinity or NaN.
                            wrapper.highPass[c].z1 = hp[c].z1 = words[2 * c];
                            wrapper.highPass[c].z2 = hp[c].z2 = words[2 * c + 1];
                        }
                    }
                    const float* in[2] = { x[0].data() + start, x[1].data() + start };
                    float* det[2] = { detector.data[0].data() + start, detector.data[1].data() + start };
                    float* lis[2] = { listen.data[0].data() + start, listen.data[1].data() + start };
                    wrapper.processBlock({ in, 2, nullptr, 0, false }, { det, 2, lis, 2 }, count);
                    for (std::size_t c = 0; c < 2; ++c)
                    {
                        for (int i = start; i < start + count; ++i)
                        {
                            // The reference steps this block's samples right after the stage does,
                            // so both states line up at every block end.
                            const float expected =
                                tilt[c].processSample(hp[c].processSample(x[c][static_cast<std::size_t>(i)]));
                            ASSERT_EQ(std::bit_cast<std::uint32_t>(detector.data[c][static_cast<std::size_t>(i)]),
                                      std::bit_cast<std::uint32_t>(expected))
                                << "channel " << c << " sample " << i;
                        }
                        ASSERT_EQ(std::bit_cast<std::uint64_t>(wrapper.highPass[c].z1), std::bit_cast<std::uint64_t>(hp[c].z1))
                            << "block " << block;
                        ASSERT_EQ(std::bit_cast<std::uint64_t>(wrapper.highPass[c].z2), std::bit_cast<std::uint64_t>(hp[c].z2))
                            << "block " << block;
                        // All sections are compared, active or not.
                        for (std::size_t k = 0; k < tilt[c].sections.size(); ++k)
                        {
                            ASSERT_EQ(std::bit_cast<std::uint64_t>(wrapper.tilt[c].sections[k].z1),
                                      std::bit_cast<std::uint64_t>(tilt[c].sections[k].z1))
                                << "block " << block << " section " << k;
                            ASSERT_EQ(std::bit_cast<std::uint64_t>(wrapper.tilt[c].sections[k].z2),
                                      std::bit_cast<std::uint64_t>(tilt[c].sections[k].z2))
                                << "block " << block << " section " << k;
                        }
                    }
                    start += count;
                }
            }
}

TEST(VrelSidechainWrapper, HighPassAndTiltShapeTheDetectorFeed)
{
    // Steady-state gain of the detector feed for a sine, through blocks of 480 samples.
    auto feedGainDb = [](const Wrapper::Params& params, double hz)
    {
        Wrapper wrapper = makeWrapper(params);
        const test_support::SineWindow window = test_support::sineWindow(hz, 48000.0);
        // n is rounded up to whole 480-sample blocks past settle plus measure: settle + measure =
        // 1000 gives (1000 / 480 + 1) × 480 = 1440.
        const int n = ((window.settle + window.measure) / 480 + 1) * 480;
        const std::vector<float> x = makeSine(hz, 48000.0, n);
        std::vector<float> y(x.size());
        std::vector<float> rightChannel(480);
        for (int start = 0; start < n; start += 480)
        {
            const float* in[2] = { x.data() + start, x.data() + start };
            // The right detector output goes into one reused scratch block. The listen output is a
            // null array with count 0, used here only while listen is off.
            float* det[2] = { y.data() + start, rightChannel.data() };
            wrapper.processBlock({ in, 2, nullptr, 0, false }, { det, 2, nullptr, 0 }, 480);
        }
        // The gain is the RMS ratio over the last measure samples only, after the filters have
        // settled.
        const auto begin = static_cast<std::size_t>(n - window.measure);
        return test_support::toDb(test_support::rms(y, begin, y.size()) /
                                  test_support::rms(x, begin, x.size()));
    };
    // 320 Hz high-pass (second order): far below the cutoff a decade loses about 40 dB.
    EXPECT_LT(feedGainDb({ 0, 8, 0.0f, false }, 32.0), -35.0);
    // Far above the cutoff the feed passes within 0.1 dB.
    EXPECT_NEAR(feedGainDb({ 0, 8, 0.0f, false }, 5000.0), 0.0, 0.1);
    // Code 0 with no tilt passes 32 Hz to within 1e-6 dB.
    EXPECT_NEAR(feedGainDb({ 0, 0, 0.0f, false }, 32.0), 0.0, 1e-6);
    // +6 dB per octave around 1 kHz: two octaves up is about 12 dB louder than 1 kHz.
    const double at1k = feedGainDb({ 0, 0, 6.0f, false }, 1000.0);
    const double at4k = feedGainDb({ 0, 0, 6.0f, false }, 4000.0);
    // With a +6 dB per octave tilt, 1 kHz stays within 1 dB of unity.
    EXPECT_NEAR(at1k, 0.0, 1.0);
    EXPECT_NEAR(at4k - at1k, 12.0, 2.0);
}

TEST(VrelSidechainWrapper, SetParamsSanitizes)
{
    struct Case
    {
        const char* name;
        Wrapper::Params given;
        Wrapper::Params stored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Tilt is clamped to ±6 and NaN becomes 0. A high-pass code of 12 and a source of 3 fall back
    // to 0, while 8 and 1 are kept.
    const Case cases[] = {
        { "tilt above range", { 0, 0, 9.0f, false }, { 0, 0, 6.0f, false } },
        { "tilt below range", { 0, 0, -9.0f, false }, { 0, 0, -6.0f, false } },
        { "tilt NaN", { 0, 0, nan, false }, { 0, 0, 0.0f, false } },
        { "high-pass code 12", { 0, 12, 0.0f, false }, { 0, 0, 0.0f, false } },
        { "high-pass code 8", { 0, 8, 0.0f, true }, { 0, 8, 0.0f, true } },
        { "source 3", { 3, 0, 0.0f, false }, { 0, 0, 0.0f, false } },
        { "source 1", { 1, 0, 0.0f, false }, { 1, 0, 0.0f, false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Wrapper wrapper = makeWrapper(c.given);
        const Wrapper::Params p = wrapper.currentParams();
        EXPECT_EQ(p.source, c.stored.source);
        EXPECT_EQ(p.highPassCode, c.stored.highPassCode);
        EXPECT_EQ(p.tiltDbPerOct, c.stored.tiltDbPerOct);
        EXPECT_EQ(p.listen, c.stored.listen);
        // The filters get the stored values, not the given ones.
        EXPECT_EQ(wrapper.highPass[0].getSelection(), Wrapper::mapHpf(c.stored.highPassCode));
        EXPECT_EQ(wrapper.tilt[1].tiltDbPerOctave(), c.stored.tiltDbPerOct);
    }
    // A tilt of -0 is stored as +0.
    EXPECT_FALSE(std::signbit(makeWrapper({ 0, 0, -0.0f, false }).currentParams().tiltDbPerOct));
}

TEST(VrelSidechainWrapper, PrepareSanitizesRateBlockAndChannels)
{
    struct Case
    {
        const char* name;
        double rate;
        int block;
        int channels;
        double expectedRate;
        int expectedBlock;
        int expectedChannels;
    };
    // 32 kHz is raised to 44.1 kHz and 384 kHz lowered to 192 kHz, while a NaN or negative rate
    // becomes 48 kHz. A zero block becomes 512 and 9000 becomes 8192, and channel counts are kept
    // between 1 and 2.
    const Case cases[] = {
        { "32 kHz runs as 44.1 kHz", 32000.0, 256, 2, 44100.0, 256, 2 },
        { "unusable rate", std::numeric_limits<double>::quiet_NaN(), 0, 0, 48000.0, 512, 1 },
        { "negative rate", -1.0, 9000, 5, 48000.0, 8192, 2 },
        { "rate above range", 384000.0, 64, 1, 192000.0, 64, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Wrapper wrapper;
        wrapper.prepare(c.rate, c.block, c.channels);
        // Even unusable arguments leave the stage prepared, with the corrected values.
        EXPECT_TRUE(wrapper.isPrepared());
        EXPECT_EQ(wrapper.sampleRate(), c.expectedRate);
        EXPECT_EQ(wrapper.maxBlockSize(), c.expectedBlock);
        EXPECT_EQ(wrapper.maxSidechainChannels(), c.expectedChannels);
        for (int k = 0; k < 2; ++k)
        {
            // Both filters of each channel run at the corrected rate.
            EXPECT_EQ(wrapper.highPass[k].getSampleRate(), c.expectedRate);
            EXPECT_EQ(wrapper.tilt[k].sampleRate(), c.expectedRate);
        }
    }
}

TEST(VrelSidechainWrapper, RefusedBlocks)
{
    // 600 samples, so a 513-sample block still fits inside the buffers.
    Channels main(600, 0.5f);
    // A block longer than the limit writes nothing at all.
    {
        Wrapper wrapper = makeWrapper({ 0, 0, 0.0f, true });
        Channels detector(600);
        Channels listen(600);
        // 513 exceeds the 512 limit from makeWrapper: nothing is written, yet externalMissing is
        // still raised.
        const Wrapper::Result result =
            wrapper.processBlock({ main.read(), 2, nullptr, 0, false }, outputs(detector, listen, 2), 513);
        EXPECT_TRUE(result.externalMissing);
        EXPECT_EQ(detector.data[0], std::vector<float>(600, kSentinel));
        EXPECT_EQ(listen.data[1], std::vector<float>(600, kSentinel));
    }
    struct Case
    {
        const char* name;
        bool prepare;
        bool listenOn;
        int detectorCount;
        int listenCount;
        bool mainMissing;
    };
    // Each case breaks one requirement: no prepare, a third detector channel beyond the two
    // prepared, a listen array shorter than the detector's while listening, or a null main input.
    const Case cases[] = {
        { "unprepared", false, false, 2, 2, false },
        { "three detector channels", true, false, 3, 3, false },
        { "listen array too short", true, true, 2, 1, false },
        { "main channels missing", true, false, 2, 2, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Wrapper wrapper;
        if (c.prepare)
            wrapper.prepare(48000.0, 512, 2);
        wrapper.setParams({ 0, 0, 0.0f, c.listenOn });
        Channels detector(64);
        Channels listen(64);
        // The third channel's single buffer is shared by detector and listen and starts at the
        // sentinel.
        std::vector<float> third(64, kSentinel);
        float* det[3] = { detector.data[0].data(), detector.data[1].data(), third.data() };
        float* lis[3] = { listen.data[0].data(), listen.data[1].data(), third.data() };
        const Wrapper::InputBlock in{ c.mainMissing ? nullptr : main.read(), 2, nullptr, 0, false };
        const Wrapper::Result result =
            wrapper.processBlock(in, { det, c.detectorCount, lis, c.listenCount }, 64);
        // Unlike the over-long block, these refusals write zeros into every output channel the
        // caller passed.
        EXPECT_TRUE(result.externalMissing);
        // Every given channel is silenced.
        for (int k = 0; k < c.detectorCount; ++k)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(det[k][i], 0.0f);
        for (int k = 0; k < c.listenCount; ++k)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(lis[k][i], 0.0f);
    }
}

TEST(VrelSidechainWrapper, NonFiniteSourceSamplesAreReadAsZero)
{
    const Wrapper::Params params{ 0, 4, 3.0f, false };
    Wrapper wrapper = makeWrapper(params);
    std::vector<float> x = makeSine(500.0, 48000.0, 128);
    std::vector<float> clean = x;
    x[10] = std::numeric_limits<float>::quiet_NaN();
    x[20] = std::numeric_limits<float>::infinity();
    // The reference hears the NaN and infinity as zeros, so they must leave the filters as a zero
    // sample would.
    clean[10] = 0.0f;
    clean[20] = 0.0f;
    const float* in[1] = { x.data() };
    Channels detector(128);
    Channels listen(128);
    // Mono main input with one detector and one listen channel.
    wrapper.processBlock({ in, 1, nullptr, 0, false }, outputs(detector, listen, 1), 128);
    std::vector<float> first(detector.data[0]);
    EXPECT_EQ(first, referenceChain(clean, params));
    EXPECT_EQ(detector.data[1], std::vector<float>(128, kSentinel)); // one detector channel asked for
}

TEST(VrelSidechainWrapper, MoveKeepsSettingsAndPreparation)
{
    // Source 1, code 6, tilt -2 and listen on, prepared at 96 kHz.
    Wrapper source = makeWrapper({ 1, 6, -2.0f, true }, 96000.0);
    const Wrapper moved(std::move(source));
    EXPECT_TRUE(moved.isPrepared());
    EXPECT_EQ(moved.sampleRate(), 96000.0);
    EXPECT_EQ(moved.currentParams().highPassCode, 6);
    // Code 6 reaches the moved filters as Hz180.
    EXPECT_EQ(moved.highPass[1].getSelection(), filters::CutoffSelection::Hz180);
    EXPECT_EQ(moved.tilt[0].tiltDbPerOctave(), -2.0);

    Wrapper unprepared;
    unprepared.setParams({ 0, 2, 1.0f, false });
    Wrapper target;
    // Move assignment from an unprepared stage leaves the target unprepared but carries the
    // parameters: code 2 reaches the filters as Hz45.
    target = std::move(unprepared);
    EXPECT_FALSE(target.isPrepared());
    EXPECT_EQ(target.highPass[0].getSelection(), filters::CutoffSelection::Hz45);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
