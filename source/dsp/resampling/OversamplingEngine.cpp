/*
 * Resamples one channel by 1, 2, 4 or 8 using a fixed cascade of second-order sections per factor.
 * On the way up, each base-rate sample and factor-1 zeros after it go through the cascade, and the
 * results are scaled by the factor. On the way down, every oversampled sample goes through the
 * same coefficients, but with a separate state, and only the last output of each group is kept.
 * prepare must come first: it picks the coefficient set and clears both states, and until then
 * upsample and downsample write nothing. Moves copy every member and then return the source to a
 * fresh, unprepared engine.
 */
#include "dsp/resampling/OversamplingEngine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvesh::resampling
{
namespace
{
using SOSCoeffs = OversamplingEngine::SOSCoeffs;

/// The anti-imaging / anti-aliasing low-pass of one factor: 0.1 dB passband up to about 0.41 of
/// the base rate, stopband from 0.5 of the base rate, sections in cascade order.
struct FactorFilter
{
    int factor;
    int sectionCount;
    // Round-trip latency in base-rate samples, reported by getLatencySamples.
    int latencySamples;
    std::array<SOSCoeffs, OversamplingEngine::kMaxSections> sections;
};

// clang-format off
constexpr FactorFilter kFilters[] = {
    { 2, 4, 4,
      { { { 0.00927038863f, 0.0164252073f, 0.00927038863f, -0.984152615f, 0.299993277f },
          { 1.0f, 0.796065032f, 1.0f, -0.763305545f, 0.530718565f },
          { 1.0f, 0.205379978f, 1.0f, -0.553850532f, 0.768112838f },
          { 1.0f, -0.0131608602f, 1.0f, -0.459637403f, 0.932049811f },
          {},
          {} } } },
    { 4, 5, 5,
      { { { 0.000316355785f, 0.000377929799f, 0.000316355785f, -1.57316089f, 0.633610666f },
          { 1.0f, -0.619545341f, 1.0f, -1.56120527f, 0.721630991f },
          { 1.0f, -1.18235159f, 1.0f, -1.548859f, 0.831003428f },
          { 1.0f, -1.36532962f, 1.0f, -1.54613888f, 0.916105151f },
          { 1.0f, -1.42571819f, 1.0f, -1.55958724f, 0.975073636f },
          {} } } },
    { 8, 6, 5,
      { { { 2.96971066e-05f, 2.96971066e-05f, 0.0f, -0.900498271f, 0.0f },
          { 1.0f, -1.08285248f, 1.0f, -1.80939472f, 0.832135975f },
          { 1.0f, -1.66315246f, 1.0f, -1.82854033f, 0.879903316f },
          { 1.0f, -1.79139531f, 1.0f, -1.84856379f, 0.927691281f },
          { 1.0f, -1.83381116f, 1.0f, -1.86560631f, 0.963503003f },
          { 1.0f, -1.84829199f, 1.0f, -1.88183308f, 0.989024162f } } } },
};
// clang-format on

// Added to a live section's second state word so the recursion never sinks into denormals.
constexpr float kAntiDenormal = 1.0e-25f;
} // namespace

// Every member is a plain value, so the copy already holds all of other's state. Only resetting
// other makes this a move.
OversamplingEngine::OversamplingEngine(OversamplingEngine&& other) noexcept
    : OversamplingEngine(std::as_const(other))
{
    other.restoreConstructionValues();
}

OversamplingEngine& OversamplingEngine::operator=(OversamplingEngine&& other) noexcept
{
    if (this != &other)
    {
        *this = std::as_const(other);
        other.restoreConstructionValues();
    }
    return *this;
}

void OversamplingEngine::restoreConstructionValues() noexcept
{
    // A default-constructed engine has prepared false, so after this the moved-from engine ignores
    // processing calls until prepare.
    const OversamplingEngine fresh;
    *this = fresh;
}

// Rounds down to the nearest supported factor. For example, 5 gives 4, 3 gives 2, and 0 or any
// negative gives 1.
int OversamplingEngine::normalizeFactor(int requested) noexcept
{
    if (requested >= 8)
        return 8;
    if (requested >= 4)
        return 4;
    if (requested >= 2)
        return 2;
    return 1;
}

void OversamplingEngine::prepare(int requestedFactor, double baseSampleRate, unsigned maxBlock) noexcept
{
    factor = normalizeFactor(requestedFactor);
    if (!std::isfinite(baseSampleRate))
        sampleRate = 48000.0;
    else
        sampleRate = baseSampleRate > 0.0 ? baseSampleRate : 1.0;
    // The clamp is done in unsigned before the cast, so the result always fits an int. For
    // example, 0 gives 1 and 10000 gives 8192.
    maxBlockSize = static_cast<int>(std::clamp(maxBlock, 1u, kMaxBlockSize));
    loadCoefficients(factor);
    // This clears state built up under the previous factor's coefficients, which would otherwise
    // leak into the new filter's first outputs.
    reset();
    prepared = true;
}

void OversamplingEngine::loadCoefficients(int forFactor) noexcept
{
    coefficients.fill(SOSCoeffs{});
    sectionCount = 0;
    latencySamples = 0;
    // Factor 1 matches no entry, so it keeps zero sections and latency 0. The processing paths
    // copy instead of filtering in that case.
    for (const FactorFilter& filter : kFilters)
    {
        if (filter.factor != forFactor)
            continue;
        coefficients = filter.sections;
        sectionCount = filter.sectionCount;
        latencySamples = filter.latencySamples;
    }
}

void OversamplingEngine::reset() noexcept
{
    upsampleState.fill(SOSState{});
    downsampleState.fill(SOSState{});
}

void OversamplingEngine::upsample(const float* in, unsigned count, float* out) noexcept
{
    if (in == nullptr || out == nullptr || count == 0 || !prepared)
        return;
    // out needs room for n times factor samples. For example, count 10000 with max 8192 and factor
    // 4 writes 32768.
    const unsigned n = std::min(count, static_cast<unsigned>(maxBlockSize));
    if (factor == 1)
    {
        std::copy(in, in + n, out);
        return;
    }
    // Zero stuffing loses 1/factor of the level; the gain puts it back.
    const auto gain = static_cast<float>(factor);
    for (unsigned j = 0; j < n; ++j)
    {
        const float x = std::isfinite(in[j]) ? in[j] : 0.0f;
        float* group = out + static_cast<std::size_t>(j) * static_cast<unsigned>(factor);
        group[0] = gain * processSOS(x, upsampleState.data(), coefficients.data(), sectionCount);
        for (int k = 1; k < factor; ++k)
            group[k] = gain * processSOS(0.0f, upsampleState.data(), coefficients.data(), sectionCount);
    }
}

void OversamplingEngine::downsample(const float* in, unsigned count, float* out) noexcept
{
    if (in == nullptr || out == nullptr || count == 0 || !prepared)
        return;
    const auto blockLimit = static_cast<unsigned>(maxBlockSize);
    if (factor == 1)
    {
        std::copy(in, in + std::min(count, blockLimit), out);
        return;
    }
    const auto step = static_cast<unsigned>(factor);
    // Only whole groups are used. For example, count 10 with factor 4 gives 2 outputs, and the
    // last 2 samples never reach the filter state.
    const unsigned groups = std::min(count, step * blockLimit) / step;
    for (unsigned j = 0; j < groups; ++j)
    {
        const float* group = in + static_cast<std::size_t>(j) * step;
        float y = 0.0f;
        // Every sample advances the filter so its state stays continuous, but only the group's
        // last output survives as the decimated sample.
        for (unsigned k = 0; k < step; ++k)
        {
            const float x = std::isfinite(group[k]) ? group[k] : 0.0f;
            y = processSOS(x, downsampleState.data(), coefficients.data(), sectionCount);
        }
        out[j] = y;
    }
}

float OversamplingEngine::processSOS(float x, SOSState* states, const SOSCoeffs* sections, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const SOSCoeffs& c = sections[i];
        SOSState& s = states[i];
        const float y = c.b0 * x + s.z1;
        const float z2 = c.b2 * x - c.a2 * y;
        const float z1 = c.b1 * x - c.a1 * y + s.z2;
        s.z1 = z1;
        s.z2 = z2;
        if (std::isfinite(y))
        {
            // The offset is added only while the section carries signal. A section at exact rest
            // with zero input stays at exact 0.
            if (x != 0.0f || z1 != 0.0f || z2 != 0.0f)
                s.z2 = z2 + kAntiDenormal;
            x = y;
        }
        else
        {
            // A blown-up section starts again from rest and passes silence on.
            s.z1 = 0.0f;
            // The section restarts from rest, and it is seeded with the offset only if it was fed
            // a nonzero input.
            s.z2 = x != 0.0f ? kAntiDenormal : 0.0f;
            x = 0.0f;
        }
    }
    return x;
}
} // namespace tarvesh::resampling
