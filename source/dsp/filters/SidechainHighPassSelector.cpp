/*
 * Implements the setup and block side of the sidechain high-pass. prepare sanitizes the rate, sets
 * a ramp of ceil(rate × 0.01) samples and loads the stored selection at once. setSelection either
 * starts a coefficient ramp, for a change between two cutoffs, or loads the new design
 * immediately, for switching on or off. processBlock feeds each sample through processSample,
 * which advances any running ramp. The current, target and ramp-start sets share rampPosition, and
 * loadCurrentTarget ends any ramp by making all three equal.
 */
#include "dsp/filters/SidechainHighPassSelector.h"

#include "dsp/constants/SidechainHighPassSelectorConstants.h"
#include "dsp/filters/BufferOverlap.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tarvesh::filters
{
namespace
{
using constants::filters::sidechainhighpassselector::kCutoffHzByCode;

// Narrows to float and widens back, so each coefficient is exactly representable in float while
// the arithmetic stays in double.
double roundedToFloat(double v) noexcept
{
    return static_cast<double>(static_cast<float>(v));
}
} // namespace

void SidechainHighPassSelector::prepare(double newSampleRate, int /*maxBlockSize*/) noexcept
{
    sampleRate = sanitizeSampleRate(newSampleRate);
    // At 48000 Hz this is 480 samples; after sanitizing it is never below 80 (8000 Hz).
    rampLength = static_cast<int>(std::ceil(sampleRate * 0.01));
    loadCurrentTarget();
    prepared = true;
    z1 = 0.0;
    z2 = 0.0;
}

void SidechainHighPassSelector::reset() noexcept
{
    // Before prepare the rate and ramp length are unset, so the object stays as constructed.
    if (!prepared)
        return;
    z1 = 0.0;
    z2 = 0.0;
    loadCurrentTarget();
}

void SidechainHighPassSelector::setSelection(CutoffSelection newSelection) noexcept
{
    // Folding invalid codes to Off keeps selection within the cutoff table.
    if (!isValidSelection(newSelection))
        newSelection = CutoffSelection::Off;
    // Prepare will later load this selection without a ramp.
    if (!prepared)
    {
        selection = newSelection;
        return;
    }
    // Returning here leaves a running ramp undisturbed instead of restarting it.
    if (newSelection == selection)
        return;

    const bool fromCutoffToCutoff = selection != CutoffSelection::Off && newSelection != CutoffSelection::Off;
    selection = newSelection;
    if (fromCutoffToCutoff)
    {
        // Starts from the set in use now, even in the middle of another ramp.
        rampStartCoefficients = currentCoefficients;
        targetCoefficients = computeCoefficients(sampleRate, selection);
        // From position 0, advanceRampIfNeeded moves one step per processed sample and lands on
        // the target after rampLength samples.
        rampPosition = 0;
        return;
    }
    // Switching on or off is immediate; the state runs on.
    loadCurrentTarget();
}

void SidechainHighPassSelector::processBlock(const float* src, float* dst, int n) noexcept
{
    // noOverlap also rejects n <= 0 and accepts src == dst, which the in-place overload relies on.
    if (src == nullptr || dst == nullptr || n <= 0 || !noOverlap(src, dst, n))
        return;
    for (int i = 0; i < n; ++i)
        dst[i] = processSample(src[i]);
}

void SidechainHighPassSelector::processBlock(float* data, int n) noexcept
{
    processBlock(data, data, n);
}

double SidechainHighPassSelector::sanitizeSampleRate(double rate) noexcept
{
    if (!std::isfinite(rate) || rate <= 0.0)
        return 48000.0;
    if (rate < 8000.0)
        return 8000.0;
    if (rate > 384000.0)
        return 384000.0;
    return rate;
}

bool SidechainHighPassSelector::isValidSelection(CutoffSelection value) noexcept
{
    const auto code = static_cast<std::int32_t>(value);
    // The explicit lower bound rejects negative codes.
    return code >= 0 && code < static_cast<std::int32_t>(kCutoffHzByCode.size());
}

float SidechainHighPassSelector::cutoffHz(CutoffSelection value) noexcept
{
    return isValidSelection(value) ? kCutoffHzByCode[static_cast<std::size_t>(value)] : 0.0f;
}

SidechainHighPassSelector::CoefficientSet
SidechainHighPassSelector::computeCoefficients(double rate, CutoffSelection value) noexcept
{
    const float fc = cutoffHz(value);
    // A non-positive cutoff, which cutoffHz gives for invalid codes, yields the default set (b0 =
    // 1, rest 0), an identity.
    if (fc <= 0.0f)
        return {};
    // Bilinear prewarp; e.g. 120 Hz at 48000 Hz gives k ≈ 0.00785.
    const double k = std::tan(std::numbers::pi * fc / sanitizeSampleRate(rate));
    // The sqrt2·k term is the Butterworth damping; dividing by a0 leaves a0 = 1. With k ≈ 0.00785,
    // norm ≈ 0.989.
    const double norm = 1.0 / (1.0 + std::numbers::sqrt2 * k + k * k);
    // The numerator norm·(1, -2, 1) puts a double zero at DC.
    return { roundedToFloat(norm), roundedToFloat(-2.0 * norm), roundedToFloat(norm),
             roundedToFloat(2.0 * (k * k - 1.0) * norm),
             roundedToFloat((1.0 - std::numbers::sqrt2 * k + k * k) * norm) };
}

void SidechainHighPassSelector::loadCurrentTarget() noexcept
{
    // Setting rampPosition to rampLength marks no ramp as running.
    currentCoefficients = computeCoefficients(sampleRate, selection);
    targetCoefficients = currentCoefficients;
    rampStartCoefficients = currentCoefficients;
    rampPosition = rampLength;
}

bool SidechainHighPassSelector::noOverlap(const float* a, const float* b, int n) noexcept
{
    return n > 0 && (a == b || !rangesOverlap(a, b, n));
}
} // namespace tarvesh::filters
