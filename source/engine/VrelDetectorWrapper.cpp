#include "engine/VrelDetectorWrapper.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr float kRmsTimeMs = 35.0f;
constexpr float kMaxRate = 768000.0f;
constexpr float kSilentMagnitude = 1.0e-6f;
constexpr float kLargestSquaredMagnitude = 1.0e19f;
constexpr float kSquareCeiling = 1.0e38f;
constexpr float kSmallestMeanSquare = 1.0e-30f;

float squareOf(float x) noexcept
{
    if (!std::isfinite(x))
        return 0.0f;
    if (std::fabs(x) > kLargestSquaredMagnitude)
        return kSquareCeiling;
    return x * x;
}

float blendDb(float peakDb, float rmsDb) noexcept
{
    const bool peakUsable = std::isfinite(peakDb) && peakDb >= VrelDetectorWrapper::kFloorDb;
    const float peakTerm = peakUsable ? 0.65f * peakDb : -78.0f;
    const float body = std::max(peakDb - 3.5f, rmsDb);
    const bool bodyUsable = std::isfinite(body) && body >= VrelDetectorWrapper::kFloorDb;
    const float bodyTerm = bodyUsable ? 0.35f * body : -42.0f;
    return peakTerm + bodyTerm;
}
} // namespace

float VrelDetectorWrapper::magnitudeToDb(float magnitude) noexcept
{
    if (!std::isfinite(magnitude) || magnitude < kSilentMagnitude)
        return kFloorDb;
    const double db = 20.0 * std::log10(static_cast<double>(magnitude));
    return std::max(static_cast<float>(db), kFloorDb);
}

void VrelDetectorWrapper::prepare(double newSampleRate, int /*maxBlockSize*/, int channels) noexcept
{
    channelCount = (channels == 1 || channels == 2) ? channels : 2;

    float fs = static_cast<float>(newSampleRate);
    if (!std::isfinite(newSampleRate) || newSampleRate <= 0.0)
        fs = 48000.0f;
    fs = std::clamp(fs, 1.0f, kMaxRate);

    float coefficient = std::exp(-1.0f / (0.035f * fs));
    if (!std::isfinite(coefficient) || coefficient >= 1.0f)
        coefficient = 0.0f;

    for (int c = 0; c < channelCount; ++c)
    {
        channelState[c].sampleRate = fs;
        channelState[c].rmsTimeMs = kRmsTimeMs;
        channelState[c].rmsCoefficient = coefficient;
    }
    reset();
    prepared = true;
}

void VrelDetectorWrapper::reset() noexcept
{
    current = Params{};
    for (auto& channel : channelState)
        channel.meanSquare = 0.0f;
}

void VrelDetectorWrapper::setParams(Params params) noexcept
{
    if (params.auxCode > 1)
        params.auxCode = 0;
    if (params.mode > 2)
        params.mode = 2;
    if (params.auxCode != current.auxCode || params.mode != current.mode)
        current = params;
}

VrelDetectorWrapper::Result VrelDetectorWrapper::floorResult() const noexcept
{
    Result result;
    result.auxCode = current.auxCode;
    result.mode = current.mode;
    return result;
}

void VrelDetectorWrapper::processBlock(const float* const* channels, int channelCountIn, int numSamples,
                                       Result* results) noexcept
{
    processBlock(channels, channelCountIn, numSamples, results, nullptr);
}

void VrelDetectorWrapper::processBlock(const float* const* channels, int channelCountIn, int numSamples,
                                       Result* results, float* const* peakLevelsDb) noexcept
{
    if (numSamples <= 0 || results == nullptr)
        return;

    const Result floor = floorResult();
    const int lanes = std::min(channelCountIn, channelCount);
    bool usable = prepared && channels != nullptr && channelCountIn > 0;
    for (int c = 0; usable && c < lanes; ++c)
        usable = channels[c] != nullptr;

    std::fill(results, results + numSamples, floor);
    if (peakLevelsDb != nullptr)
    {
        const int given = std::clamp(channelCountIn, 0, kMaxChannels);
        for (int c = usable ? lanes : 0; c < given; ++c)
            if (peakLevelsDb[c] != nullptr)
                std::fill(peakLevelsDb[c], peakLevelsDb[c] + numSamples, kFloorDb);
    }
    if (!usable)
        return;

    // Only the levels the mode reads are converted to dB; the mean square runs in every mode so
    // a switch to RMS or Blend continues from the running value.
    const bool needsRms = current.mode == 1 || current.mode == 2;

    for (int c = 0; c < lanes; ++c)
    {
        float* peakOut = peakLevelsDb != nullptr ? peakLevelsDb[c] : nullptr;
        const bool needsPeak = current.mode != 1 || peakOut != nullptr;
        const float* input = channels[c];
        const float k = channelState[c].rmsCoefficient;
        const float oneMinusK = 1.0f - k;
        float meanSquare = channelState[c].meanSquare;

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = input[i];

            meanSquare = oneMinusK * squareOf(x) + k * meanSquare;
            if (!std::isfinite(meanSquare) || meanSquare < kSmallestMeanSquare)
                meanSquare = 0.0f;

            const float peakDb = needsPeak ? magnitudeToDb(std::fabs(x)) : kFloorDb;
            if (peakOut != nullptr)
                peakOut[i] = peakDb;
            const float rmsDb =
                (needsRms && meanSquare != 0.0f) ? magnitudeToDb(std::sqrt(meanSquare)) : kFloorDb;

            float level = kFloorDb;
            switch (current.mode)
            {
            case 0: level = peakDb; break;
            case 1: level = rmsDb; break;
            case 2: level = blendDb(peakDb, rmsDb); break;
            default: break;
            }
            results[i].levelDb[static_cast<std::size_t>(c)] = std::isfinite(level) ? level : kFloorDb;
        }
        channelState[c].meanSquare = meanSquare;
    }
}
} // namespace tarvesh::dunmeresaucebuscomp
