#pragma once

namespace tarvesh::dynamics
{
/// A gain stage with two uses. processBlock measures each block's RMS and moves the gain toward
/// the value that would bring it to a target, no faster than a set rate; processMonoWithRamp
/// multiplies one channel by a gain that changes by a constant factor per sample and remembers
/// the gain it ended on. Gains stay within -80..+24 dB. Plain value; audio thread after prepare.
class AutoGainStaging
{
public:
    /// Settings of the automatic stage.
    struct Params
    {
        double targetRmsDb = -18.0;            // -60..0
        double maxGainChangeDbPerSecond = 6.0; // 0..60
        bool freezeGain = false;               // hold the applied gain
    };

    static constexpr double kMinGainDb = -80.0;
    static constexpr double kMaxGainDb = 24.0;
    /// What measureBlockRms reports for silence or no usable sample, in dBFS.
    static constexpr double kSilenceRmsDb = -100.0;

    /// Sets the rate in Hz (non-finite or below 8000 gives 48000) and the channel count
    /// (clamped to 1..64), then reset. maxBlockSize is not needed.
    void prepare(double newSampleRate, int newChannels, int maxBlockSize) noexcept;

    /// Returns the gain to 0 dB and forgets the last measurement.
    void reset() noexcept;

    /// Params made valid: non-finite values give the defaults, then each is clamped to its range.
    static Params sanitize(const Params& p) noexcept;
    /// Stores sanitize(p).
    void setParams(const Params& p) noexcept { params = sanitize(p); }

    /// Sets the applied gain in dB (non-finite gives 0, clamped to -80..24).
    void setAppliedGainDb(double db) noexcept;

    /// RMS in dBFS of the finite samples of the non-null channels; -100 for none or silence,
    /// never below -100.
    static double measureBlockRms(float* const* channelData, int channels, int samples) noexcept;

    /// The automatic stage, in place: measure, step the gain toward the target, apply it.
    void processBlock(float* const* channelData, int channels, int samples) noexcept;

    /// Multiplies data by startGain, then by startGain x gainStep, and so on (a non-finite or
    /// non-positive gain or step counts as 1), and records the gain the next sample would get.
    /// With sanitizeNonFinite, non-finite inputs and products become 0.
    void processMonoWithRamp(float* data, int samples, double startGain, double gainStep,
                             bool sanitizeNonFinite) noexcept;

    /// Gain 1: with sanitizeNonFinite every non-finite sample becomes 0, otherwise nothing happens.
    static void processMonoUnity(float* data, int samples, bool sanitizeNonFinite) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getChannels() const noexcept { return channels; }
    const Params& getParams() const noexcept { return params; }
    double getAppliedGainDb() const noexcept { return appliedGainDb; }
    double getAppliedGainLinear() const noexcept { return appliedGainLinear; }
    double getLastBlockRmsDb() const noexcept { return lastBlockRmsDb; }

    double sampleRate = 0.0; // 0 keeps the automatic stage inert until prepare
    int channels = 0;
    Params params;
    double appliedGainDb = 0.0;
    double appliedGainLinear = 1.0;
    double lastBlockRmsDb = kSilenceRmsDb;

private:
    void recordReachedGain(double gain) noexcept;

    // The ramp is often run one sample at a time with a steady gain; remembering the last
    // conversion saves a log and a power per call without changing any result.
    double cachedReachedGain = 1.0;
    double cachedReachedGainDb = 0.0;
    double cachedReachedGainLinear = 1.0;
};
} // namespace tarvesh::dynamics
