// The signal path's lean block entries against the validating public ones: the same feeds,
// samples and state, bit for bit, block after block.
#include "engine/stages/VrelColorWrapper.h"
#include "engine/stages/VrelSidechainWrapper.h"

#include "support/EngineTestConstants.h"
#include "support/SineGain.h"

#include <array>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using test_support::makeSine;

/// Odd and even lengths, one sample up to the whole block.
constexpr std::array<int, 7> kLengths{ 1, 3, 17, 64, 63, 127, kMaxBlock };

// Compares raw bit patterns with bit_cast rather than float equality, so 0.0f against -0.0f counts
// as a difference, and so does a NaN against any value. The ASSERT_EQ returns from this helper at
// the first differing sample. The caller's loop then moves on to the next channel.
void expectSameBits(const std::vector<float>& a, const std::vector<float>& b, int n)
{
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(a[static_cast<std::size_t>(i)]),
                  std::bit_cast<std::uint32_t>(b[static_cast<std::size_t>(i)]))
            << "sample " << i;
}

/// Two channels of kMaxBlock samples with their pointer arrays.
struct Buffers
{
    // Both channels start at 5.0f rather than zero. Any sample an entry leaves unwritten (past n,
    // in an unused channel, in an unrequested listen buffer) keeps that value. So if one entry
    // writes such a sample and the other doesn't, the bitwise check catches it.
    std::array<std::vector<float>, 2> data{ std::vector<float>(kMaxBlock, 5.0f),
                                            std::vector<float>(kMaxBlock, 5.0f) };
    // Relies on data being declared before pointers, so the vectors exist when their addresses are
    // taken. A copied Buffers would still point into the original's vectors, so each one is used
    // only where it was declared.
    std::array<float*, 2> pointers{ data[0].data(), data[1].data() };
};

// Each case drives two fresh wrappers with identical calls. One goes through processBlock and the
// other through processWellFormedBlock. After every block, their detector and listen outputs and
// the missing-key flag must agree.
TEST(VrelWellFormedBlock, SidechainFeedsMatchTheValidatingEntry)
{
    const std::vector<float> left = makeSine(700.0, 48000.0, 4 * kMaxBlock, 0.7);
    const std::vector<float> right = makeSine(90.0, 48000.0, 4 * kMaxBlock, 0.4);
    // Three different sines keep the main channels and the key distinguishable. The key array
    // below reuses right as its second channel.
    const std::vector<float> key = makeSine(150.0, 48000.0, 4 * kMaxBlock, 0.9);
    struct Case
    {
        const char* name;
        VrelSidechainWrapper::Params first;
        VrelSidechainWrapper::Params second; ///< from the middle of the run on
        int channels;
        int keyChannels; ///< 0: the host gives no sidechain
        bool useExternal;
        // When false, both entries get a null listen array with zero channels. The listen buffers
        // then stay at 5.0f, and the comparison checks that neither entry wrote them.
        bool listenBuffers;
    };
    const Case cases[] = {
        { "internal stereo, listening", { 0, 3, 2.0f, true }, { 0, 3, 2.0f, true }, 2, 0, false, true },
        { "internal stereo, plain", { 0, 0, 0.0f, false }, { 0, 6, -4.5f, false }, 2, 0, false, false },
        { "internal mono, high-pass ramps", { 0, 2, 1.0f, true }, { 0, 8, 1.0f, true }, 1, 0, false, true },
        { "external stereo key", { 1, 5, -3.0f, false }, { 1, 1, 6.0f, true }, 2, 2, true, true },
        { "external mono key on stereo", { 1, 4, 0.5f, true }, { 1, 4, 0.5f, false }, 2, 1, true, true },
        { "external key missing", { 1, 3, 2.0f, true }, { 1, 0, -1.0f, false }, 2, 0, false, true },
        { "external key not usable", { 1, 3, 2.0f, false }, { 1, 3, 2.0f, true }, 1, 2, false, true },
        { "listen buffers without listening", { 0, 7, 0.0f, false }, { 1, 7, 0.0f, false }, 2, 2, true, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelSidechainWrapper checked;
        VrelSidechainWrapper lean;
        // Both wrappers are prepared for two channels, even in mono cases, and get the same first
        // params in the same order, so their states start equal.
        for (VrelSidechainWrapper* w : { &checked, &lean })
        {
            w->prepare(48000.0, kMaxBlock, 2);
            w->setParams(c.first);
        }
        int at = 0;
        // Runs 14 blocks, cycling through kLengths twice. At b == 7 both wrappers switch to the
        // second params before that block, so the second pass checks any transition between
        // settings in both entries.
        for (std::size_t b = 0; b < 2 * kLengths.size(); ++b)
        {
            const int n = kLengths[b % kLengths.size()];
            if (b == kLengths.size())
                for (VrelSidechainWrapper* w : { &checked, &lean })
                    w->setParams(c.second);
            const std::array<const float*, 2> main{ left.data() + at, right.data() + at };
            const std::array<const float*, 2> keys{ key.data() + at, right.data() + at };
            // The key pointer array is passed only when the case has key channels. Otherwise the
            // key is null with zero channels, as when the host supplies no sidechain.
            const VrelSidechainWrapper::InputBlock in{ main.data(), c.channels,
                                                       c.keyChannels > 0 ? keys.data() : nullptr, c.keyChannels,
                                                       c.useExternal };
            // Fresh buffers each block mean a block's comparison reflects only what that block
            // wrote.
            Buffers detectorA, listenA, detectorB, listenB;
            const VrelSidechainWrapper::Result result = checked.processBlock(
                in,
                { detectorA.pointers.data(), c.channels, c.listenBuffers ? listenA.pointers.data() : nullptr,
                  c.listenBuffers ? c.channels : 0 },
                n);
            const bool silent = lean.processWellFormedBlock(
                in,
                { detectorB.pointers.data(), c.channels, c.listenBuffers ? listenB.pointers.data() : nullptr,
                  c.listenBuffers ? c.channels : 0 },
                n);
            // The lean entry reports only a bool, which must equal the validating entry's
            // externalMissing on every block.
            EXPECT_EQ(silent, result.externalMissing);
            for (std::size_t k = 0; k < 2; ++k)
            {
                // Compares both channels over the whole kMaxBlock regardless of n and c.channels.
                // Samples past n and the second channel of mono cases must also match.
                expectSameBits(detectorA.data[k], detectorB.data[k], kMaxBlock);
                expectSameBits(listenA.data[k], listenB.data[k], kMaxBlock);
            }
            // Advancing by n makes the next block continue each sine where the last one stopped,
            // so stateful filtering sees one unbroken signal.
            at += n;
        }
    }
}

// Same scheme for the colour stage, which works in place on the buffers. After every block it also
// compares the wrapper's telemetry and each drive's telemetry and DC-blocker memory bitwise.
TEST(VrelWellFormedBlock, ColourMatchesTheValidatingEntry)
{
    const std::vector<float> left = makeSine(440.0, 48000.0, 4 * kMaxBlock, 0.9);
    const std::vector<float> right = makeSine(61.0, 48000.0, 4 * kMaxBlock, 0.6);
    // A gain trace that sweeps through the weights' ranges, from no reduction to 20 dB.
    std::vector<float> trace(4 * kMaxBlock);
    for (std::size_t i = 0; i < trace.size(); ++i)
        trace[i] = -20.0f * static_cast<float>(i % 300) / 300.0f;
    struct Case
    {
        const char* name;
        ColorParams first;
        ColorParams second; ///< from the middle of the run on
        int channels;
        bool withTrace;
    };
    const Case cases[] = {
        { "clean at rest", { ColorMode::Clean, 0.0f }, { ColorMode::Clean, 0.0f }, 2, true },
        { "clean to console", { ColorMode::Clean, 0.0f }, { ColorMode::Console, 60.0f }, 2, true },
        { "classic stereo", { ColorMode::ClassicVca, 100.0f }, { ColorMode::ClassicVca, 20.0f }, 2, true },
        { "console mono", { ColorMode::Console, 45.0f }, { ColorMode::Drive, 45.0f }, 1, true },
        { "drive stereo to clean", { ColorMode::Drive, 80.0f }, { ColorMode::Clean, 0.0f }, 2, true },
        { "drive without a trace", { ColorMode::Drive, 100.0f }, { ColorMode::Console, 100.0f }, 2, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelColorWrapper checked;
        VrelColorWrapper lean;
        // The same call order (params, then prepare) is used for both wrappers, so they start from
        // identical state.
        for (VrelColorWrapper* w : { &checked, &lean })
        {
            w->setBlockParams(c.first);
            w->prepare(48000.0, kMaxBlock);
        }
        int at = 0;
        for (std::size_t b = 0; b < 2 * kLengths.size(); ++b)
        {
            const int n = kLengths[b % kLengths.size()];
            if (b == kLengths.size())
                for (VrelColorWrapper* w : { &checked, &lean })
                    w->setBlockParams(c.second);
            Buffers a;
            Buffers b2;
            // Each buffer set gets its own copy of the same n input samples per channel, because
            // the processing overwrites them. Channel 1 receives right even in mono cases, and the
            // tail past n keeps 5.0f.
            for (Buffers* buffers : { &a, &b2 })
                for (std::size_t k = 0; k < 2; ++k)
                    std::copy_n((k == 0 ? left : right).data() + at, n, buffers->data[k].data());
            // A null gain pointer covers the case with no reduction trace. Otherwise the trace
            // slice is aligned with the audio through at.
            const float* gains = c.withTrace ? trace.data() + at : nullptr;
            // The validating entry takes two extra arguments, here null and zero, that the lean
            // entry does not have.
            checked.processBlock(a.pointers.data(), c.channels, n, nullptr, 0, gains);
            lean.processWellFormedBlock(b2.pointers.data(), c.channels, n, gains);
            for (std::size_t k = 0; k < 2; ++k)
                expectSameBits(a.data[k], b2.data[k], kMaxBlock);
            // Telemetry is compared after every block, including a pending mode change. A switch
            // made at block 7 must therefore progress identically block by block, not just end up
            // in the same place.
            const ColorTelemetry ta = checked.telemetry();
            const ColorTelemetry tb = lean.telemetry();
            EXPECT_EQ(ta.activeMode, tb.activeMode);
            EXPECT_EQ(ta.requestedMode, tb.requestedMode);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(ta.currentDrivePct), std::bit_cast<std::uint32_t>(tb.currentDrivePct));
            EXPECT_EQ(ta.modeChangePending, tb.modeChangePending);
            for (std::size_t k = 0; k < 2; ++k)
            {
                // Both drives are compared even in mono cases. dcPreviousOutput is read directly
                // from the drive and compared bitwise.
                const color::ColorDriveTelemetry da = checked.drives[k].telemetry();
                const color::ColorDriveTelemetry db = lean.drives[k].telemetry();
                EXPECT_EQ(da.mode, db.mode);
                EXPECT_EQ(std::bit_cast<std::uint32_t>(da.driveAmount), std::bit_cast<std::uint32_t>(db.driveAmount));
                EXPECT_EQ(std::bit_cast<std::uint32_t>(checked.drives[k].dcPreviousOutput),
                          std::bit_cast<std::uint32_t>(lean.drives[k].dcPreviousOutput));
            }
            at += n;
        }
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
