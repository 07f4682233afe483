/*
 * Splits one signal into a low band and a high band, each through two cascaded sections designed
 * at one cutoff with kSectionQ. prepare must run first: it designs the four sections and makes the
 * cutoff both start and target of a glide. setTargetCutoff and latchRampStart set the glide's
 * ends. interpolate then moves the cutoff along the glide geometrically, or snapToTarget jumps to
 * the end. Either one designs both coefficient sets together and loads them into all four
 * sections, keeping their state. processBlock filters on local copies of the sections and writes
 * them back afterwards.
 */
#include "dsp/filters/LinkwitzRiley4Crossover.h"

#include "dsp/constants/BiquadConstants.h"
#include "dsp/constants/LinkwitzRiley4CrossoverConstants.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace tarvesh::filters
{
namespace
{
using constants::filters::linkwitzriley4crossover::kSectionQ;

/// A usable cutoff: above 0 (else 1 Hz), +infinity as the highest design frequency.
float sanitizeCutoffHz(float hz) noexcept
{
    // The negated test also catches NaN, so NaN, zero and negative cutoffs all become 1 Hz.
    if (!(hz > 0.0f))
        return 1.0f;
    // Infinity would make the stored log infinite, so the design's highest frequency replaces it.
    if (hz == std::numeric_limits<float>::infinity())
        return static_cast<float>(constants::filters::biquad::kMaxF0Hz);
    return hz;
}
} // namespace

LinkwitzRiley4Crossover::LinkwitzRiley4Crossover() noexcept
    : logRampStartCutoff(std::log(rampStartCutoffHz)), logTargetCutoff(std::log(targetCutoffHz))
{
}

void LinkwitzRiley4Crossover::prepare(const Spec& newSpec) noexcept
{
    spec = newSpec;
    const Biquad::Spec sectionSpec{ spec.sampleRate };
    const Biquad::Params lowPassParams{ Biquad::Mode::LowPass, spec.f0Hz, kSectionQ, 0.0 };
    const Biquad::Params highPassParams{ Biquad::Mode::HighPass, spec.f0Hz, kSectionQ, 0.0 };
    for (Biquad* section : { &lowPass1, &lowPass2 })
    {
        section->prepare(sectionSpec);
        section->setParams(lowPassParams);
    }
    for (Biquad* section : { &highPass1, &highPass2 })
    {
        section->prepare(sectionSpec);
        section->setParams(highPassParams);
    }

    // A frequency the design cannot use (0, negative, NaN) would poison the log path of the
    // first glide; the sections above clamp it the same way.
    currentCutoffHz = sanitizeCutoffHz(static_cast<float>(spec.f0Hz));
    rampStartCutoffHz = currentCutoffHz;
    targetCutoffHz = currentCutoffHz;
    logRampStartCutoff = std::log(rampStartCutoffHz);
    logTargetCutoff = logRampStartCutoff;

    const Biquad::CrossoverCoefficients design =
        Biquad::designRawLowpassAndHighpass(currentCutoffHz, static_cast<float>(spec.sampleRate), kSectionQ);
    lowPassCoefficients = design.lowPass;
    highPassCoefficients = design.highPass;
    prepared = true;
}

void LinkwitzRiley4Crossover::setTargetCutoff(float hz) noexcept
{
    targetCutoffHz = sanitizeCutoffHz(hz);
    logTargetCutoff = std::log(targetCutoffHz);
}

void LinkwitzRiley4Crossover::latchRampStart() noexcept
{
    rampStartCutoffHz = currentCutoffHz;
    logRampStartCutoff = std::log(rampStartCutoffHz);
}

void LinkwitzRiley4Crossover::interpolate(float position) noexcept
{
    // NaN fails both comparisons and becomes 0. Example: gliding from 1000 to 4000 Hz, p = 0.5
    // gives exp of the mean of the two logs, which is 2000 Hz, so equal steps of p give equal
    // frequency ratios.
    const float p = position > 0.0f ? (position < 1.0f ? position : 1.0f) : 0.0f;
    currentCutoffHz = std::exp(logRampStartCutoff + p * (logTargetCutoff - logRampStartCutoff));
    designAtCurrentCutoff();
}

void LinkwitzRiley4Crossover::snapToTarget() noexcept
{
    currentCutoffHz = targetCutoffHz;
    designAtCurrentCutoff();
}

void LinkwitzRiley4Crossover::applyCurrentCoefficients() noexcept
{
    // Both sections of a band get the same coefficients. setRawCoefficients keeps their state, so
    // a cutoff change in the middle of a signal stays continuous.
    lowPass1.setRawCoefficients(lowPassCoefficients);
    lowPass2.setRawCoefficients(lowPassCoefficients);
    highPass1.setRawCoefficients(highPassCoefficients);
    highPass2.setRawCoefficients(highPassCoefficients);
}

void LinkwitzRiley4Crossover::adoptGlideOf(const LinkwitzRiley4Crossover& other) noexcept
{
    // Only the current cutoff and its coefficients are copied; this crossover's ramp start and
    // target stay its own.
    currentCutoffHz = other.currentCutoffHz;
    lowPassCoefficients = other.lowPassCoefficients;
    highPassCoefficients = other.highPassCoefficients;
    applyCurrentCoefficients();
}

void LinkwitzRiley4Crossover::reset() noexcept
{
    lowPass1.reset();
    lowPass2.reset();
    highPass1.reset();
    highPass2.reset();
}

void LinkwitzRiley4Crossover::processBlock(const float* in, float* low, float* high, int n) noexcept
{
    if (in == nullptr || low == nullptr || high == nullptr || n <= 0)
        return;
    // Local copies keep the state in registers; the outputs may alias the input.
    Biquad l1 = lowPass1, l2 = lowPass2, h1 = highPass1, h2 = highPass2;
    for (int i = 0; i < n; ++i)
    {
        // x is read before low[i] and high[i] are written, so either output may be the input
        // buffer.
        const float x = in[i];
        const float lowOut = l2.processSample(l1.processSample(x));
        const float highOut = h2.processSample(h1.processSample(x));
        low[i] = lowOut;
        high[i] = highOut;
    }
    // The copies carry the state the loop advanced; writing them back continues it into the next
    // block.
    lowPass1 = l1;
    lowPass2 = l2;
    highPass1 = h1;
    highPass2 = h2;
}

void LinkwitzRiley4Crossover::designAtCurrentCutoff() noexcept
{
    const Biquad::CrossoverCoefficients design =
        Biquad::designRawLowpassAndHighpass(currentCutoffHz, static_cast<float>(spec.sampleRate), kSectionQ);
    lowPassCoefficients = design.lowPass;
    highPassCoefficients = design.highPass;
    applyCurrentCoefficients();
}
} // namespace tarvesh::filters
