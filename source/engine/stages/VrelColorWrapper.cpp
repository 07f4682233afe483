/*
 * Blends a one- or two-channel block in place between its input and a colour curve, per sample.
 * The mix is the smoothed drive percentage times 0.01 times a weight taken from a gain-reduction
 * trace, limited to 0..1. setBlockParams sets the drive target and requests a mode, which
 * takeRequestedMode applies only at the start of the next non-empty block. Automation points
 * inside a block retarget the drive smoother between spans. Two channels go through a vector pair
 * of both curves, with the mixes of up to 64 frames worked out first by eight- or four-lane
 * kernels; otherwise each channel's curve runs sample by sample.
 */
#include "engine/stages/VrelColorWrapper.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorLanes4.h"
#include "dsp/VectorLanes8.h"
#include "dsp/WideVectorRegion.h"
#include "dsp/color/BusCompressorColorDrivePair.h"
#include "dsp/filters/BufferOverlap.h"
#include "engine/stages/AutomationSegments.h"
#include "engine/stages/StageDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// Every curve call in this file uses this drive, so the strength of the colour comes only from the
// blend mix.
constexpr float kFullDrivePct = 100.0f;

/// Frames whose blends are worked out together before they are coloured.
constexpr int kMixChunk = 64;

#include "engine/stages/VrelColorMixKernels.inl"
} // namespace

// The eight-lane blends: the same kernel compiled for AVX2.
KBC_WIDE_VECTOR_REGION_BEGIN
namespace
{
namespace wide
{
#include "engine/stages/VrelColorMixKernels.inl"
} // namespace wide

// Returns how many of the n frames the eight-lane kernel handled, and the four-lane kernel carries
// on from that offset.
int mixesWide(const float* gainTrace, const float* drivePct, float heldDrivePct, float* mix, int n) noexcept
{
    return wide::mixLanes<tarvesh::dsp::VectorLanes8>(gainTrace, drivePct, heldDrivePct, mix, n);
}
} // namespace
KBC_WIDE_VECTOR_REGION_END

void VrelColorWrapper::prepare(double sampleRate, int newMaxBlockSize) noexcept
{
    // Unusable rates and block sizes fall back to 48000 Hz and 512, and block sizes above 8192 are
    // limited to that.
    const double rate = detail::usableSampleRate(sampleRate);
    maxBlockSize = detail::usableBlockSize(newMaxBlockSize);
    driveSmoother.prepare(rate);
    driveSmoother.setTimeMs(kSmoothingTimeMs);
    // Puts the smoother on the current target without a ramp, so a re-prepare keeps the drive but
    // drops any glide in progress.
    driveSmoother.reset(driveTargetPct);
    for (color::BusCompressorColorDrive& drive : drives)
        drive.prepare(static_cast<float>(rate));
    prepared = true;
}

void VrelColorWrapper::reset() noexcept
{
    // Any pending mode change is dropped, and the clean mode is active at once.
    activeMode = ColorMode::Clean;
    requestedMode = ColorMode::Clean;
    driveTargetPct = 0.0f;
    modeChangePending = false;
    driveSmoother.setTarget(0.0f);
    // Target and value both at 0, so the next block can take the pass-through path in colorSpan.
    driveSmoother.reset(0.0f);
    for (color::BusCompressorColorDrive& drive : drives)
        drive.reset();
}

void VrelColorWrapper::setBlockParams(const ColorParams& params) noexcept
{
    driveTargetPct = sanitizeDrive(params.drivePct);
    // The smoother glides to the new target over kSmoothingTimeMs instead of jumping.
    driveSmoother.setTarget(driveTargetPct);
    const ColorMode mode = sanitizeMode(params.mode);
    if (mode != requestedMode)
    {
        requestedMode = mode;
        // A request back to the active mode clears the pending flag, so asking for another mode
        // and then the active one before a block changes nothing.
        modeChangePending = mode != activeMode;
    }
}

ColorTelemetry VrelColorWrapper::telemetry() const noexcept
{
    return { activeMode, requestedMode, driveSmoother.getCurrentValue(), modeChangePending };
}

float VrelColorWrapper::sanitizeDrive(float drivePct) noexcept
{
    // +inf gives 0, not 100, because it fails the finite test before the upper limit is applied.
    if (!std::isfinite(drivePct) || drivePct < 0.0f)
        return 0.0f;
    return std::min(drivePct, kFullDrivePct);
}

float VrelColorWrapper::weightForGain(float gainTraceDb) noexcept
{
    // The trace is a gain in dB, so reduction is negative; 0 or more gives no colour.
    if (!(gainTraceDb < 0.0f)) // no reduction, or NaN
        return 0.0f;
    const float g = -gainTraceDb;
    // Piecewise-linear in the reduction g and continuous at each joint: 0 below 0.5 dB, 0.3 at 4,
    // 0.88 at 6, 1.14 at 9, a peak of 1.2 at 12 and 0.84 from 18 on. For 2 dB, 1.5 x 0.0857 gives
    // about 0.129.
    if (g < 0.5f)
        return 0.0f;
    if (g < 4.0f)
        return (g - 0.5f) * 0.0857142881f;
    if (g < 6.0f)
        return 0.3f + (g - 4.0f) * 0.29f;
    if (g < 9.0f)
        return 0.88f + (g - 6.0f) * 0.086666666f;
    if (g <= 12.0f)
        return 1.14f + (g - 9.0f) * 0.02f;
    // Falls by 0.36 over 6 dB: at 15 dB, 1.2 - 0.36 x 3 / 6 gives 1.02.
    if (g < 18.0f)
        return 1.2f - 0.360000074f * (g - 12.0f) * 0.166666672f;
    return 0.84f;
}

bool VrelColorWrapper::rangesOverlap(const float* a, const float* b, int n) noexcept
{
    return filters::rangesOverlap(a, b, n);
}

bool VrelColorWrapper::validateProcessCall(const color::BusCompressorColorDrive* driveArray, int driveCount,
                                           float* const* channels, int channelCount, int numSamples,
                                           const ColorAutomationPoint* points, int pointCount) const noexcept
{
    // channelCount may not exceed driveCount, because channel c runs through drive c.
    if (!prepared || driveArray == nullptr || channelCount > driveCount)
        return false;
    if (numSamples < 0 || numSamples > maxBlockSize || (channelCount != 1 && channelCount != 2))
        return false;
    if (channels == nullptr || channels[0] == nullptr)
        return false;
    // Two channels must be separate, non-overlapping runs of numSamples floats.
    if (channelCount == 2 &&
        (channels[1] == nullptr || filters::rangesOverlap(channels[0], channels[1], numSamples)))
        return false;
    // Points need strictly rising positions inside the block, and a count of 0 with null points
    // passes.
    return detail::automationPointsUsable(points, pointCount, numSamples);
}

void VrelColorWrapper::processBlock(float* const* channels, int channelCount, int numSamples,
                                    const ColorAutomationPoint* points, int pointCount,
                                    const float* gainTrace) noexcept
{
    // An empty block returns before validation, so a pending mode change waits for a non-empty
    // block; a refused block leaves the channels untouched and the change still pending.
    if (numSamples == 0 || !validateProcessCall(drives.data(), kChannels, channels, channelCount, numSamples,
                                                points, pointCount))
        return;
    // The mode is taken once, before any span, so inside a block automation changes only the
    // drive.
    takeRequestedMode();
    detail::forEachAutomationSpan(
        points, pointCount, numSamples,
        [this](float value)
        {
            // Sanitized like setBlockParams; the smoother glides from its present value towards
            // the point's value from the point's sample on.
            driveTargetPct = sanitizeDrive(value);
            driveSmoother.setTarget(driveTargetPct);
        },
        [&](int begin, int end) { colorSpan(channels, channelCount, begin, end, gainTrace); });
}

void VrelColorWrapper::processWellFormedBlock(float* const* channels, int channelCount, int numSamples,
                                              const float* gainTrace) noexcept
{
    if (numSamples == 0)
        return;
    // Does no checks: the caller must meet validateProcessCall's conditions, and a non-null
    // gainTrace must cover numSamples.
    takeRequestedMode();
    colorSpan(channels, channelCount, 0, numSamples, gainTrace);
}

void VrelColorWrapper::takeRequestedMode() noexcept
{
    // A mode change takes effect at the start of a block.
    if (modeChangePending)
    {
        activeMode = requestedMode;
        modeChangePending = false;
    }
}

void VrelColorWrapper::colorSpan(float* const* channels, int channelCount, int begin, int end,
                                 const float* gainTrace) noexcept
{
    // Needs the clean mode, a zero target and a smoother that stays put, so every mix would be
    // exactly 0.
    if (activeMode == ColorMode::Clean && driveSmoother.getTarget() == 0.0f &&
        detail::smootherAtRest(driveSmoother))
    {
        // Drive at rest at 0: every mix is 0 and the clean curve keeps no state, so each sample
        // passes. Adding +0 gives exactly what the blend gives (it turns -0 into +0).
        for (int c = 0; c < channelCount; ++c)
            for (int i = begin; i < end; ++i)
                channels[c][i] += 0.0f;
        return;
    }

    const color::BusCompressorColorMode mode = mapMode(activeMode);
    // The pair is used only for two channels and when it applies to the mode; every other case
    // takes the scalar loop below.
    if (channelCount == 2 && color::BusCompressorColorDrivePair::applies(mode, kFullDrivePct))
    {
        colorStereoSpan(channels, begin, end, gainTrace, mode);
        return;
    }
    for (int i = begin; i < end; ++i)
    {
        // One smoother step per frame, shared by both channels; gainTrace is indexed by block
        // sample, and a null trace gives mix 0.
        const float mix = nextMix(gainTrace, i);
        for (int c = 0; c < channelCount; ++c)
        {
            // The curve runs on every sample, also at mix 0, so its DC blocker stays current.
            const float x = channels[c][i];
            const float y = drives[static_cast<std::size_t>(c)].processSample(x, mode, kFullDrivePct);
            // Mix 0 returns the input and mix 1 the coloured sample.
            channels[c][i] = y * mix + x * (1.0f - mix);
        }
    }
}

float VrelColorWrapper::nextMix(const float* gainTrace, int i) noexcept
{
    // At 50 % drive and -6 dB, 50 x 0.01 x 0.88 gives a mix of 0.44; at 100 % and -12 dB the
    // product 1.2 is limited to 1.
    const float drive = driveSmoother.processSample();
    const float weight = gainTrace != nullptr ? weightForGain(gainTrace[i]) : 0.0f;
    return std::clamp(drive * 0.01f * weight, 0.0f, 1.0f);
}

void VrelColorWrapper::colorStereoSpan(float* const* channels, int begin, int end, const float* gainTrace,
                                       color::BusCompressorColorMode mode) noexcept
{
    // Both channels' curves in one vector; the same float operations as channel by channel.
    color::BusCompressorColorDrivePair pair(drives[0], drives[1], mode, kFullDrivePct);
    float* left = channels[0];
    float* right = channels[1];
    // A smoother whose step returns its value bit for bit stays there: every mix takes that value.
    const bool driveHeld = detail::smootherHoldsItsBits(driveSmoother);
    // Eight-lane mixes are used only when the CPU offers wide vectors, and the four-lane kernel
    // takes whatever is left.
    const bool wide = tarvesh::dsp::wideVectorsAvailable();
    // Written before they are read (drivePct only while the drive moves), so not cleared. The
    // four-frame loads need 16-byte alignment; 32 would make every call realign its stack.
    alignas(16) std::array<float, kMixChunk> drivePct;
    alignas(16) std::array<float, kMixChunk> mixes;
    for (int chunk = begin; chunk < end; chunk += kMixChunk)
    {
        // Example: a span of 138 frames from 0 gives chunks of 64, 64 and 10; the last has grouped
        // 8, and its frames 136 and 137 take nextMix.
        const int count = std::min(kMixChunk, end - chunk);
        // The blends of whole groups of four frames take the four-sample weights, the frames
        // after the last group the scalar ones, as when each was worked out beside its frames.
        const int grouped = count & ~3;
        const float* gains = gainTrace != nullptr ? gainTrace + chunk : nullptr;
        const float* drive = nullptr;
        // While the drive moves, the smoother is stepped once per grouped frame, in order, and
        // nextMix steps it for the tail frames, so each frame still gets exactly one step.
        if (!driveHeld)
        {
            for (int k = 0; k < grouped; ++k)
                drivePct[static_cast<std::size_t>(k)] = driveSmoother.processSample();
            drive = drivePct.data();
        }
        // Read after the grouped steps; when the drive is held it is the value every frame would
        // get.
        const float held = driveSmoother.getCurrentValue();
        int k = wide ? mixesWide(gains, drive, held, mixes.data(), grouped) : 0;
        // Starts at k, where the wide kernel stopped, and covers the rest of the grouped frames.
        k += mixLanes<tarvesh::dsp::VectorLanes4>(gains == nullptr ? nullptr : gains + k,
                                                   drive == nullptr ? nullptr : drive + k, held, mixes.data() + k,
                                                   grouped - k);
        for (; k < count; ++k)
            mixes[static_cast<std::size_t>(k)] = nextMix(gainTrace, chunk + k);

        // Four frames at a time: lanes alternate left and right, two frames per vector.
        int i = chunk;
        // k is a multiple of 4 and mixes is 16-byte aligned, so the aligned load of the mixes is
        // valid.
        for (k = 0; k < grouped; k += 4, i += 4)
        {
            const __m128 mix = _mm_load_ps(mixes.data() + k);
            const __m128 l = _mm_loadu_ps(left + i);
            const __m128 r = _mm_loadu_ps(right + i);
            // Interleaves to l0 r0 l1 r1 and l2 r2 l3 r3, so each vector holds two whole frames.
            const __m128 x01 = _mm_unpacklo_ps(l, r);
            const __m128 x23 = _mm_unpackhi_ps(l, r);
            __m128 y01;
            __m128 y23;
            pair.processFourFrames(x01, x23, y01, y23);
            // Duplicates the mixes as m0 m0 m1 m1 and m2 m2 m3 m3, so each frame's mix meets both
            // of its samples.
            const __m128 mix01 = _mm_unpacklo_ps(mix, mix);
            const __m128 mix23 = _mm_unpackhi_ps(mix, mix);
            const __m128 one = _mm_set1_ps(1.0f);
            const __m128 b01 = _mm_add_ps(_mm_mul_ps(y01, mix01), _mm_mul_ps(x01, _mm_sub_ps(one, mix01)));
            const __m128 b23 = _mm_add_ps(_mm_mul_ps(y23, mix23), _mm_mul_ps(x23, _mm_sub_ps(one, mix23)));
            // Selector 2,0,2,0 takes the even lanes of both blends, which are the left samples in
            // order; 3,1,3,1 takes the right ones.
            _mm_storeu_ps(left + i, _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_storeu_ps(right + i, _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        for (; k < count; ++k, ++i)
        {
            const float mix = mixes[static_cast<std::size_t>(k)];
            // Left and right go in lanes 0 and 1; lanes 2 and 3 are zero and are dropped after the
            // blend.
            const __m128 x = _mm_setr_ps(left[i], right[i], 0.0f, 0.0f);
            const __m128 y = pair.process(x);
            const __m128 blended =
                _mm_add_ps(_mm_mul_ps(y, _mm_set1_ps(mix)), _mm_mul_ps(x, _mm_set1_ps(1.0f - mix)));
            alignas(16) float out[4];
            _mm_store_ps(out, blended);
            left[i] = out[0];
            right[i] = out[1];
        }
    }
    // Called once, after every chunk of the span has gone through the pair.
    pair.finish();
}
} // namespace tarvesh::dunmeresaucebuscomp
