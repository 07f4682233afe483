#pragma once

#include "dsp/Quality.h"
#include "dsp/resampling/OversamplingEngine.h"

#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// The product's quality code (the values of VrelQualityCode); values above 3 are invalid.
enum class QualityMode : std::uint8_t
{
    Live = 0,
    Design = 1,
    Mix = 2,
    Master = 3,
};

/// What the quality stage is prepared with.
struct QualityStartupConfig
{
    QualityMode mode = QualityMode::Live;
    double sampleRate = 48000.0;
    int maxBlockSize = 512;
};

/// What the quality stage runs and reports. Plain value.
struct QualityTelemetry
{
    QualityMode activeMode = QualityMode::Live;
    QualityMode requestedMode = QualityMode::Live;
    int factor = 1;
    int latencySamples = 0; ///< base-rate samples
    int publishedLatencySamples = 0;
    bool switchPending = false;  ///< a requested mode waits for the next setup boundary
    bool latencyChanged = false; ///< the last switch changed the latency
};

/// Owns the oversampling engine and the policy for changing its factor: a requested mode waits
/// for a setup boundary, where the engine is prepared again. Every mode runs as the 1x mode in
/// this product, so the factor is 1, the latency 0 and no audio passes through the engine.
/// Plain value; message thread, except telemetry (any thread that owns the stage's calls).
class VrelQualityWrapper
{
public:
    /// Prepares the engine for the configuration (mode, rate and block size sanitized).
    void prepare(const QualityStartupConfig& config) noexcept;

    /// Records a requested mode; it takes effect at the next completeSetupBoundarySwitch unless
    /// the engine already runs it.
    void requestQuality(QualityMode mode) noexcept;

    /// Applies a pending mode by preparing the engine again (or prepares it the first time).
    void completeSetupBoundarySwitch() noexcept;

    /// Records a mode, rate and block size to apply at the next setup boundary.
    void requestStateRecallQuality(QualityMode mode, double sampleRate, int maxBlockSize) noexcept;

    /// True when the engine runs the mode's factor at the rate and block size given.
    bool invariantHolds(QualityMode mode, double sampleRate, unsigned int maxBlockSize) const noexcept;

    /// Clears the engine's filters and republishes.
    void resetAudioState() noexcept;

    /// Publishes the active state with the two flags given.
    void publishFromPolicy(bool switchPending, bool latencyChanged) noexcept;

    QualityTelemetry telemetry() const noexcept { return published; }

    static bool isValid(QualityMode mode) noexcept { return static_cast<std::uint8_t>(mode) < 4; }
    /// Every mode runs as the 1x mode.
    static QualityMode sanitizeQuality(QualityMode mode) noexcept;
    static tarvesh::dsp::Quality toCoreQuality(QualityMode mode) noexcept;
    static QualityMode fromCoreQuality(tarvesh::dsp::Quality quality) noexcept;
    /// 48000 for a non-finite rate, 1 for a rate not above 0, else the rate.
    static double sanitizeSampleRate(double rate) noexcept;
    /// 1 for 0 or less, else the value.
    static int sanitizeMaxBlockSize(int samples) noexcept { return samples > 0 ? samples : 1; }

    tarvesh::dsp::Quality activeQuality = tarvesh::dsp::Quality::Factor1x;
    resampling::OversamplingEngine engine;
    QualityMode requestedMode = QualityMode::Live;
    double sampleRate = 48000.0;
    int maxBlockSize = 512;
    QualityTelemetry published{};
    bool prepared = false;

private:
    void prepareEngine(tarvesh::dsp::Quality quality) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp
