#pragma once

#include "dsp/EmergencyMuteRampState.h"

#include <array>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// What the safety stage has seen and is doing. Plain value.
struct SafetyTelemetry
{
    std::uint8_t phase = 0;            ///< 1 fade-out, 2 muted hold, 3 fade-in, 0 idle
    bool nonFiniteDetected = false;    ///< sticky until reset
    bool overRangeDetected = false;    ///< sticky until reset
    bool sustainedHotDetected = false; ///< sticky until reset
    int muteSamplesRemaining = 0;
};

/// Keeps broken or dangerous audio away from the host. Non-finite samples, samples above +36 dBFS
/// and runs of more than 2047 samples above -3 dBFS on one channel start an emergency mute: a
/// linear fade-out of 2 ms, a muted hold of 50 ms and a linear fade-in of 20 ms; a fault during
/// the mute restarts the fade-out from the gain reached. Non-finite samples become 0 and results
/// below 1e-20 are flushed to 0. Each pass is scanPreOutput, then applyFinalSafety over the same
/// channels. Plain value; prepare and reset on the message thread, the rest on the audio thread.
class VrelSafetyWrapper
{
public:
    static constexpr float kOverRangeLevel = 63.0956993f; ///< +36 dBFS
    static constexpr float kHotLevel = 0.707945764f;      ///< -3 dBFS
    static constexpr int kLongestHarmlessHotRun = 2047;   ///< one more hot sample triggers
    static constexpr float kFlushLevel = 1.0e-20f;

    /// Usable with the 48 kHz lengths, but both passes do nothing until prepare.
    VrelSafetyWrapper() noexcept = default;

    /// Ramp lengths for the rate in Hz (48000 when unusable), block limit (512 when not above 0);
    /// gain 1 with no mute running. The flags and run counters stay. Message thread.
    void prepare(double sampleRate, int maxBlockSize) noexcept;

    /// Gain 1 with no mute running, flags and run counters cleared.
    void reset() noexcept;

    /// Looks for faults and starts the mute; the samples are not changed. Audio thread.
    void scanPreOutput(float* const* channels, int channelCount, int numSamples) noexcept;

    /// Applies the mute gain, replaces non-finite samples by 0 and flushes tiny results, in place.
    /// Audio thread.
    void applyFinalSafety(float* const* channels, int channelCount, int numSamples) noexcept;

    /// One pass: scanPreOutput, then applyFinalSafety over the same channels. Audio thread.
    void runPass(float* const* channels, int channelCount, int numSamples) noexcept;

    /// runPass that also tells whether any sample it was given was NaN or infinite (left as it
    /// was when the pass cannot run: then it returns false). Audio thread.
    bool runPassNotingNonFinite(float* const* channels, int channelCount, int numSamples,
                                bool& nonFiniteInput) noexcept;

    /// What one look over a channel found.
    struct ChannelSurvey
    {
        bool quiet = true;   ///< every sample at most -3 dBFS
        bool inRange = true; ///< every sample at most +36 dBFS
        bool finite = true;  ///< no NaN or infinity
        bool clean = true;   ///< the gain-1 repair would change no sample
    };

    /// The rest of a pass over channels that validateBuffers accepted and whose surveys the
    /// caller took as it wrote them (see surveySample): the scan, then the repair or the mute.
    /// Returns whether it wrote any sample. Audio thread.
    bool finishSurveyedPass(float* const* channels, int channelCount, int numSamples,
                            const ChannelSurvey* surveys) noexcept
    {
        // The usual block: no mute running and every channel quiet and clean. The scan then only
        // ends the hot runs and the repair has nothing to change.
        if (phase == tarvesh::dsp::EmergencyMuteRampState::Idle && quietAndClean(surveys[0]) &&
            (channelCount == 1 || quietAndClean(surveys[1])))
        {
            hotRunLength[0] = 0;
            if (channelCount == 2)
                hotRunLength[1] = 0;
            refreshPhase();
            return false;
        }
        return finishSurveyedPassInFull(channels, channelCount, numSamples, surveys);
    }

    /// The survey of one more sample, for a caller that surveys what it writes.
    static void surveySample(float x, ChannelSurvey& survey) noexcept;

    /// Starts or restarts the emergency mute from the present gain (the argument is not used).
    void trigger(tarvesh::dsp::EmergencyMutePhase requested) noexcept;

    SafetyTelemetry telemetry() const noexcept { return status; }

    /// Copies the ramp state into the telemetry.
    void refreshPhase() noexcept
    {
        status.phase = mapPhase(phase);
        if (status.phase == 0)
            status.muteSamplesRemaining = 0;
    }

    /// The telemetry value of a ramp state: 1..3 as they are, anything else 0.
    static std::uint8_t mapPhase(tarvesh::dsp::EmergencyMuteRampState state) noexcept
    {
        const auto value = static_cast<std::uint8_t>(state);
        return (value >= 1 && value <= 3) ? value : 0;
    }
    /// Rate x seconds rounded to whole samples, at least 1 (and at most the largest int).
    static int timeToSamples(double sampleRate, double seconds) noexcept;
    /// True for a non-zero value of magnitude below 1e-20 (false for NaN).
    static bool isDenormal(float v) noexcept;
    /// Whether the ranges of n floats at a and b overlap (false for null pointers or n <= 0).
    static bool rangesOverlap(const float* a, const float* b, int n) noexcept;

    /// True when a pass can run: prepared, 0..maxBlockSize samples, 1 or 2 present channels that
    /// do not overlap.
    bool validateBuffers(float* const* channels, int channelCount, int numSamples) const noexcept;

    tarvesh::dsp::EmergencyMuteRampState phase = tarvesh::dsp::EmergencyMuteRampState::Idle;
    float currentGain = 1.0f;
    float rampStartGain = 1.0f;
    int rampPosition = 0;
    int rampLength = 0;
    int fadeOutSamples = 96;
    int holdSamples = 2400;
    int fadeInSamples = 960;
    SafetyTelemetry status{};
    std::array<int, 2> hotRunLength{}; ///< consecutive hot samples per channel, saturating
    int holdSamplesRounded = 2400;
    int maxBlockSize = 512;
    bool prepared = false;

private:
    static bool quietAndClean(const ChannelSurvey& survey) noexcept { return survey.quiet && survey.clean; }
    /// finishSurveyedPass beyond the usual block.
    bool finishSurveyedPassInFull(float* const* channels, int channelCount, int numSamples,
                                  const ChannelSurvey* surveys) noexcept;
    /// The gain of the next sample; advances the ramp by one sample.
    float nextGain() noexcept;
    /// scanPreOutput on channels that validateBuffers accepted.
    void scanValidated(float* const* channels, int channelCount, int numSamples) noexcept;
    /// The scan of channels whose surveys are known.
    void scanSurveyed(const float* const* channels, int channelCount, int numSamples,
                      const ChannelSurvey* surveys) noexcept;
    void applyValidated(float* const* channels, int channelCount, int numSamples) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp
