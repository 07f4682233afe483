// The compression decision: whether a block needs the lane compressor, or whether its ballistics
// may only count the elapsed time because the block is silent or cannot reach any threshold.
#include "engine/core/VrelSignalPath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <xmmintrin.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr std::uint32_t kExponentMask = 0x7f800000u;
} // namespace

VrelSignalPath::CompressionStep VrelSignalPath::decideCompression(int channelCount, int numSamples,
                                                                  bool inputHadNonFinite) const noexcept
{
    // The skipped chain must sound the same as the compressor would: never skip while a band
    // holds reduction, while mute or solo shape the bands, or after a repaired input sample.
    if (anyGainReductionHeld() || inputHadNonFinite || anyBandMutedSoloedOrFading())
        return CompressionStep::RunCompressor;

    // The detectors hear the feed, which may be louder than the main signal (an external key, a
    // tilted sidechain), so both must be silent or below threshold.
    const auto work = constPointers(workBuffer);
    const auto feed = constPointers(detectorFeedBuffer);
    if (isSilent(work.data(), channelCount, numSamples) && isSilent(feed.data(), channelCount, numSamples))
        return CompressionStep::ObserveSilence;
    if (blockCannotCompress(work.data(), channelCount, numSamples)
        && blockCannotCompress(feed.data(), channelCount, numSamples))
        return CompressionStep::ObserveSubthreshold;
    return CompressionStep::RunCompressor;
}

bool VrelSignalPath::anyGainReductionHeld() const noexcept
{
    for (const auto& band : laneCompressor.bandGainReductionDb)
        for (const float gr : band)
            if (gr > kHeldGainReductionDb)
                return true;
    return false;
}

bool VrelSignalPath::anyBandMutedSoloedOrFading() const noexcept
{
    for (int b = 0; b < kBands; ++b)
        for (int l = 0; l < kLanes; ++l)
        {
            const VrelBandParameters& r = configuredBand(b, l);
            if (r.mute || r.solo || laneCompressor.smoothedOutputGain[b][l] != 1.0f)
                return true;
        }
    return false;
}

bool VrelSignalPath::isSilent(const float* const* channels, int channelCount, int numSamples) noexcept
{
    const __m128 level = _mm_set1_ps(kSilenceLevel);
    const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    for (int c = 0; c < channelCount; ++c)
    {
        const float* x = channels[c];
        // Four samples at a time, each looked at; NaN counts as loud.
        __m128 quiet = _mm_castsi128_ps(_mm_set1_epi32(-1));
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
            quiet = _mm_and_ps(quiet, _mm_cmple_ps(_mm_and_ps(_mm_loadu_ps(x + i), magnitudeBits), level));
        bool all = _mm_movemask_ps(quiet) == 15;
        for (; i < numSamples; ++i)
            all = all && std::fabs(x[i]) <= kSilenceLevel;
        if (!all)
            return false;
    }
    return true;
}

bool VrelSignalPath::containsNonFinite(const float* const* channels, int channelCount, int numSamples) noexcept
{
    for (int c = 0; c < channelCount; ++c)
    {
        const float* x = channels[c];
        // An all-ones exponent marks NaN and infinity; integer tests vectorise without traps.
        std::uint32_t found = 0;
        for (int i = 0; i < numSamples; ++i)
            found |= static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(x[i]) & kExponentMask)
                                                == kExponentMask);
        if (found != 0)
            return true;
    }
    return false;
}

bool VrelSignalPath::blockCannotCompress(const float* const* channels, int channelCount,
                                         int numSamples) const noexcept
{
    const VrelParameters& p = parameters;
    if (anyGainReductionHeld())
        return false;

    // The chain after the compressor must leave the signal unchanged.
    if (p.autoMakeup == 1 || p.makeupGainDb != 0.0f || p.sidechainListen == 1 || p.msListen != 0
        || p.bypass == 1 || p.dryWetPct != 100.0f || p.colorMode != 0 || p.drivePct != 0.0f)
        return false;

    if (numSamples <= 0)
        return true;

    float peak = 0.0f;
    for (int c = 0; c < channelCount; ++c)
    {
        const float* x = channels[c];
        float channelPeak = 0.0f;
        bool finite = true;
        for (int i = 0; i < numSamples; ++i)
        {
            const float magnitude = std::fabs(x[i]);
            finite &= magnitude <= std::numeric_limits<float>::max();
            channelPeak = std::max(channelPeak, magnitude);
        }
        if (!finite)
            return false;
        peak = std::max(peak, channelPeak);
    }
    if (peak <= kSilenceLevel)
        return true;

    const float levelDb = 20.0f * std::log10(peak) + kPeakToDetectorHeadroomDb;
    const float kneeDb = p.kneeDb > 0.0f ? p.kneeDb : 0.0f;
    const auto bandCannotCompress = [&](int band, int lane)
    {
        const VrelBandParameters& r = p.bands[vrelBandIndex(static_cast<std::size_t>(band),
                                                            static_cast<std::size_t>(lane))];
        return r.makeupDb == 0.0f && r.autoMakeupOffsetDb == 0.0f && r.autoGr != 1
               && levelDb < effectiveThresholdDb(r) - kneeDb;
    };
    // Lane B's records are tested as stored, also when Stereo Linked mode ignores them.
    for (int lane = 0; lane < kLanes; ++lane)
    {
        if (!bandCannotCompress(1, lane))
            return false;
        if (p.bandLowEnable == 1 && !bandCannotCompress(0, lane))
            return false;
        if (p.bandHighEnable == 1 && !bandCannotCompress(2, lane))
            return false;
    }
    return true;
}
} // namespace tarvesh::dunmeresaucebuscomp
