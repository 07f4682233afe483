#include "engine/VrelDetectorWrapper.h"

#include "engine/VrelExactMath.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr float kRmsTimeMs = 35.0f;
constexpr float kMaxRate = 768000.0f;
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
    return std::max(VrelExactMath::gainToDecibels(magnitude), kFloorDb);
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
    std::fill(results, results + numSamples, floorResult());
    measure(channels, channelCountIn, numSamples, peakLevelsDb,
            [results](int lane, int start, const float* levels, int count)
            {
                for (int i = 0; i < count; ++i)
                    results[start + i].levelDb[static_cast<std::size_t>(lane)] = levels[i];
            });
}

void VrelDetectorWrapper::processLevels(const float* const* channels, int channelCountIn, int numSamples,
                                        float* const* levelsDb, float* const* peakLevelsDb) noexcept
{
    if (numSamples <= 0 || levelsDb == nullptr)
        return;
    const int given = std::clamp(channelCountIn, 0, kMaxChannels);
    for (int c = 0; c < given; ++c)
        if (levelsDb[c] != nullptr)
            std::fill(levelsDb[c], levelsDb[c] + numSamples, kFloorDb);
    measure(channels, channelCountIn, numSamples, peakLevelsDb,
            [levelsDb](int lane, int start, const float* levels, int count)
            {
                if (float* out = levelsDb[lane])
                    std::copy(levels, levels + count, out + start);
            });
}

template <typename LevelSink>
void VrelDetectorWrapper::measure(const float* const* channels, int channelCountIn, int numSamples,
                                  float* const* peakLevelsDb, LevelSink&& sink) noexcept
{
    const int lanes = std::min(channelCountIn, channelCount);
    bool usable = prepared && channels != nullptr && channelCountIn > 0;
    for (int c = 0; usable && c < lanes; ++c)
        usable = channels[c] != nullptr;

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
    const int mode = current.mode;
    const bool needsRms = mode == 1 || mode == 2;
    std::array<float, kChunk> peakDb{};
    std::array<float, kChunk> rmsDb{};
    std::array<float, kChunk> level{};

    for (int c = 0; c < lanes; ++c)
    {
        float* peakOut = peakLevelsDb != nullptr ? peakLevelsDb[c] : nullptr;
        const bool needsPeak = mode != 1 || peakOut != nullptr;
        const float* input = channels[c];
        const float k = channelState[c].rmsCoefficient;
        const float oneMinusK = 1.0f - k;
        float meanSquare = channelState[c].meanSquare;

        for (int start = 0; start < numSamples; start += kChunk)
        {
            const int count = std::min(kChunk, numSamples - start);
            // The mean square is a recursion; the dB conversions of the chunk then run as a block.
            for (int i = 0; i < count; ++i)
            {
                const float x = input[start + i];
                meanSquare = oneMinusK * squareOf(x) + k * meanSquare;
                if (!std::isfinite(meanSquare) || meanSquare < kSmallestMeanSquare)
                    meanSquare = 0.0f;
                peakDb[static_cast<std::size_t>(i)] = needsPeak ? std::fabs(x) : 0.0f;
                rmsDb[static_cast<std::size_t>(i)] =
                    (needsRms && meanSquare != 0.0f) ? std::sqrt(meanSquare) : 0.0f;
            }
            if (needsPeak)
                magnitudesToDb(peakDb.data(), count);
            else
                std::fill(peakDb.begin(), peakDb.begin() + count, kFloorDb);
            if (needsRms)
                magnitudesToDb(rmsDb.data(), count);
            if (peakOut != nullptr)
                std::copy(peakDb.begin(), peakDb.begin() + count, peakOut + start);

            for (int i = 0; i < count; ++i)
            {
                const auto at = static_cast<std::size_t>(i);
                float value = kFloorDb;
                switch (mode)
                {
                case 0:
                    value = peakDb[at];
                    break;
                case 1:
                    value = rmsDb[at];
                    break;
                case 2:
                    value = blendDb(peakDb[at], rmsDb[at]);
                    break;
                default:
                    break;
                }
                level[at] = std::isfinite(value) ? value : kFloorDb;
            }
            sink(c, start, level.data(), count);
        }
        channelState[c].meanSquare = meanSquare;
    }
}

void VrelDetectorWrapper::magnitudesToDb(float* values, int n) noexcept
{
    // Magnitudes the dB rule floors are replaced by 1 so that the block conversion stays on its
    // fast path; the floor is applied afterwards.
    std::array<bool, kChunk> usable{};
    for (int i = 0; i < n; ++i)
    {
        const auto at = static_cast<std::size_t>(i);
        usable[at] = std::isfinite(values[at]) && !(values[at] < kSilentMagnitude);
        if (!usable[at])
            values[at] = 1.0f;
    }
    VrelExactMath::gainToDecibelsBlock(values, values, n);
    for (int i = 0; i < n; ++i)
    {
        const auto at = static_cast<std::size_t>(i);
        values[at] = usable[at] ? std::max(values[at], kFloorDb) : kFloorDb;
    }
}
} // namespace tarvesh::dunmeresaucebuscomp
