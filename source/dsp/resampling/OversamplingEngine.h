#pragma once

#include <array>
#include <cstdint>

namespace tarvesh::resampling
{
/// Converts one channel between the base rate and 2, 4 or 8 times it: zero stuffing plus a
/// fixed elliptic-type low-pass of float second-order sections on the way up, the same low-pass
/// and decimation on the way down. Plain value; prepare on any thread, processing on the audio
/// thread; nothing allocates.
class OversamplingEngine
{
public:
    /// One second-order section (a0 = 1).
    struct SOSCoeffs
    {
        float b0 = 1.0f;
        float b1 = 0.0f;
        float b2 = 0.0f;
        float a1 = 0.0f;
        float a2 = 0.0f;
    };

    /// State of one section (transposed direct form II).
    struct SOSState
    {
        float z1 = 0.0f;
        float z2 = 0.0f;
    };

    static constexpr int kMaxSections = 6;
    static constexpr unsigned kMaxBlockSize = 8192;

    OversamplingEngine() noexcept = default;
    OversamplingEngine(const OversamplingEngine&) noexcept = default;
    OversamplingEngine& operator=(const OversamplingEngine&) noexcept = default;
    /// Takes every member of other and returns other to the construction values.
    OversamplingEngine(OversamplingEngine&& other) noexcept;
    /// Takes every member of other and returns other to the construction values (self: nothing).
    OversamplingEngine& operator=(OversamplingEngine&& other) noexcept;

    /// Rounds a factor down to 1, 2, 4 or 8.
    static int normalizeFactor(int requested) noexcept;

    /// Sets the factor (normalized), the base rate in Hz (non-finite gives 48000, 0 or less gives 1)
    /// and the largest base-rate block (0 gives 1, at most 8192); loads the filter and clears it.
    void prepare(int requestedFactor, double baseSampleRate, unsigned maxBlock) noexcept;

    /// Loads the filter sections, section count and latency of a factor; an unknown factor gets
    /// no section and latency 0.
    void loadCoefficients(int forFactor) noexcept;

    /// Clears both filter states.
    void reset() noexcept;

    /// Writes min(count, max block) x factor oversampled samples of in to out. Audio thread.
    void upsample(const float* in, unsigned count, float* out) noexcept;

    /// Filters count oversampled samples (at most factor x max block) and writes one base-rate
    /// sample per whole group of factor samples to out. Audio thread.
    void downsample(const float* in, unsigned count, float* out) noexcept;

    /// x through `count` cascaded sections with their states; a section whose output is not
    /// finite is cleared and gives 0.
    static float processSOS(float x, SOSState* states, const SOSCoeffs* sections, int count) noexcept;

    bool isPrepared() const noexcept { return prepared; }
    int getFactor() const noexcept { return factor; }
    /// Latency of a round trip in base-rate samples.
    int getLatencySamples() const noexcept { return latencySamples; }
    /// factor x base rate, in Hz.
    double getOversampledRate() const noexcept { return factor * sampleRate; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    int getSectionCount() const noexcept { return sectionCount; }

    std::int32_t factor = 1;
    double sampleRate = 0.0;
    int maxBlockSize = 0;
    int latencySamples = 0;
    bool prepared = false;
    int sectionCount = 0;
    std::array<SOSCoeffs, kMaxSections> coefficients{};
    std::array<SOSState, kMaxSections> upsampleState{};
    std::array<SOSState, kMaxSections> downsampleState{};

private:
    void restoreConstructionValues() noexcept;
};
} // namespace tarvesh::resampling
