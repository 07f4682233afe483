#pragma once

#include "dsp/smoothing/CrossFadeRamp.h"

#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// What the host should hear. Plain value.
struct BypassListenParams
{
    std::uint8_t bypass = 0;          ///< 1 selects the dry source
    std::uint8_t sidechainListen = 0; ///< non-zero selects the sidechain listen source
    std::uint8_t listen = 0;          ///< channel listen: 0 none, 1 lane A, 2 lane B
};

/// What the bypass/listen stage is doing. Plain value.
struct BypassListenTelemetry
{
    bool bypassActive = false;
    std::uint8_t listening = 0; ///< 1 sidechain, 2 lane A, 3 lane B, 0 none
    bool crossfading = false;
};

/// Picks what the host hears (the processed signal, the dry signal, the sidechain listen feed or
/// one lane) and crossfades linearly over 5 ms whenever the choice changes. A change during a
/// crossfade restarts it from the last source fully reached. Plain value; prepare and reset on
/// the message thread, the rest on the audio thread.
class VrelBypassListenWrapper
{
public:
    /// The four source buffers.
    enum class Source : std::uint8_t
    {
        Processed = 0, ///< the dry/wet result
        Dry = 1,
        SidechainListen = 2,
        ChannelListen = 3,
    };

    static constexpr int kChannels = 2;

    /// Not prepared, processed source, no crossfade.
    VrelBypassListenWrapper() noexcept;

    /// Crossfade length for the rate in Hz (48000 when unusable) and the block limit (512 when
    /// not above 0). The selected sources stay. Message thread.
    void prepare(double sampleRate, int maxBlockSize) noexcept;

    /// Processed source at once, settings cleared, no crossfade.
    void reset() noexcept;

    /// Stores the settings and starts a crossfade when they select another source. Audio thread.
    void setParams(const BypassListenParams& newParams) noexcept;

    /// Writes the selected source (crossfaded while a change runs) into out, two channels. Returns
    /// false, writing nothing, when the call is refused; the caller then plays the processed
    /// source itself. Audio thread.
    bool processBlock(float* const* out, const float* const* dry, const float* const* processed,
                      const float* const* sidechainListen, const float* const* channelListen,
                      int channelCount, int numSamples) noexcept;

    /// True when the next processBlock reads the source: the selected one, or the one a running
    /// crossfade leaves. A source it does not read need not be filled.
    bool readsSource(Source source) const noexcept
    {
        return targetSource == source || (ramp.isRamping() && fromSource == source);
    }

    /// For a block of two channels, true when no crossfade runs and the processed source is
    /// selected, so processBlock would write the processed signal as it is: the block is then
    /// taken as processBlock takes it and the caller writes that signal. False, changing
    /// nothing, otherwise. Audio thread.
    bool takeProcessedAsIs(int numSamples) noexcept;

    BypassListenTelemetry telemetry() const noexcept;

    /// The telemetry value of a listen code: 1 gives 2, 2 gives 3, anything else 0.
    static std::uint8_t sanitizeListenMode(std::uint8_t listen) noexcept;
    /// Sidechain listen, then channel listen (code 1 or 2), then dry for bypass 1, else processed.
    static Source selectSource(const BypassListenParams& p) noexcept;
    /// lround(240 x rate / 48000) for a usable rate, else 240; at least 1.
    static int computeCrossfadeSamples(double sampleRate) noexcept;
    /// The channel array of a source (processed for an unknown value).
    static const float* const* sourceChannels(Source source, const float* const* dry,
                                              const float* const* processed,
                                              const float* const* sidechainListen,
                                              const float* const* channelListen) noexcept;
    /// The source's array and its first channelCount channels are present.
    static bool requiredSourcePresent(Source source, const float* const* dry, const float* const* processed,
                                      const float* const* sidechainListen, const float* const* channelListen,
                                      int channelCount) noexcept;

    /// True when processBlock can run: two channels, 0..maxBlockSize samples, prepared, present
    /// outputs and the sources the present crossfade reads.
    bool validateProcessCall(float* const* out, const float* const* dry, const float* const* processed,
                             const float* const* sidechainListen, const float* const* channelListen,
                             int channelCount, int numSamples) const noexcept;

    smoothing::CrossFadeRamp ramp;
    BypassListenParams params{};
    Source settledSource = Source::Processed;
    Source fromSource = Source::Processed;
    Source targetSource = Source::Processed;
    int crossfadeSamples = 240;
    int maxBlockSize = 512;
    bool prepared = false;
};
} // namespace tarvesh::dunmeresaucebuscomp
