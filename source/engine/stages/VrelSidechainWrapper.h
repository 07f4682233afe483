#pragma once

#include "dsp/filters/SidechainHighPassSelector.h"
#include "dsp/filters/SidechainTiltFilter.h"

#include <array>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// Builds the compressor's detector feed: the main signal (internal source) or the host's
/// sidechain (external source), through a coded high-pass and a tilt filter per channel; also
/// fills the sidechain listen feed when listening is on. Plain value; prepare on the message
/// thread, the rest on the audio thread.
class VrelSidechainWrapper
{
public:
    static constexpr int kMaxChannels = 2;
    static constexpr float kMaxTiltDbPerOct = 6.0f;

    /// Stage settings, stored sanitized.
    struct Params
    {
        std::uint8_t source = 0;       ///< 0 internal, 1 external
        std::uint8_t highPassCode = 0; ///< VrelSidechainHpfCode, 0 (off) .. 8
        float tiltDbPerOct = 0.0f;     ///< -6..6
        bool listen = false;           ///< also write the listen feed
    };

    /// The signals a block may read.
    struct InputBlock
    {
        const float* const* mainChannels = nullptr;
        int mainChannelCount = 0;
        const float* const* sidechainChannels = nullptr; ///< null when the host gives none
        int sidechainChannelCount = 0;
        bool useExternal = false; ///< the external sidechain is usable in this block
    };

    /// Where a block writes its detector and listen feeds.
    struct OutputBlock
    {
        float* const* detectorChannels = nullptr;
        int detectorChannelCount = 0;
        float* const* listenChannels = nullptr;
        int listenChannelCount = 0;
    };

    /// What a block did.
    struct Result
    {
        std::uint8_t source = 0;
        bool useExternal = false;
        bool externalMissing = false;
        bool listen = false;
        std::uint8_t highPassCode = 0;
        float tiltDbPerOct = 0.0f;
    };

    VrelSidechainWrapper() noexcept = default;
    /// Takes the other's settings and, when it was prepared, prepares with them (fresh filters).
    VrelSidechainWrapper(VrelSidechainWrapper&& other) noexcept;
    VrelSidechainWrapper& operator=(VrelSidechainWrapper&& other) noexcept;

    /// Rate (Hz) 48000 when unusable, else limited to 44100..192000; block size 512 when not
    /// above 0, at most 8192; channels 1..2 (1 when not above 0). Prepares the filters with the
    /// stored settings. Message thread.
    void prepare(double sampleRate, int maxBlockSize, int sidechainChannels) noexcept;

    /// Stores the sanitized settings and hands them to the filters, which take a change from the
    /// next sample through their own ramps. Audio thread.
    void setParams(const Params& newParams) noexcept;

    /// Clears the filters' state. Message thread while no block is processed.
    void reset() noexcept;

    /// Fills the detector feed (and the listen feed) for numSamples samples. Writes nothing for
    /// numSamples outside 1..maxBlockSize(); zeros for unusable channels. Audio thread.
    Result processBlock(const InputBlock& in, const OutputBlock& out, int numSamples) noexcept;

    /// processBlock's work for a call it would accept, without its checks: prepared,
    /// numSamples within 1..maxBlockSize(), detectorChannelCount within 1..maxSidechainChannels()
    /// with every detector channel present, every listen channel up to detectorChannelCount
    /// present when listening, and the source channels present whenever they are read.
    /// Returns whether the source was silence (an external source the block does not have).
    /// The signal path's blocks meet all of that by construction. Audio thread.
    bool processWellFormedBlock(const InputBlock& in, const OutputBlock& out, int numSamples) noexcept
    {
        return fillFeeds(in, out, numSamples);
    }

    Params currentParams() const noexcept { return params; }
    bool isPrepared() const noexcept { return prepared; }
    double sampleRate() const noexcept { return sampleRateHz; }
    int maxBlockSize() const noexcept { return maxBlockSizeSamples; }
    int maxSidechainChannels() const noexcept { return maxSidechainChannelCount; }

    /// Source 1 or 0, high-pass code 0..8 (above 8 gives 0), tilt finite within -6..6 (0 when not
    /// finite, never -0).
    static Params sanitizeParams(const Params& p) noexcept;
    /// The high-pass cutoff of a code: 1..8 pass, anything else is Off.
    static filters::CutoffSelection mapHpf(std::uint8_t code) noexcept;
    /// The block result for the stored settings.
    Result makeResult(bool externalMissing, bool useExternal) const noexcept;
    /// Hands the stored settings to both channels' filters.
    void applyParamsToDelegates() noexcept;
    /// The move operations' common part.
    void replaceWithMovedState(const VrelSidechainWrapper& other) noexcept;

    std::array<filters::SidechainHighPassSelector, kMaxChannels> highPass{};
    std::array<filters::SidechainTiltFilter, kMaxChannels> tilt{};
    Params params{};
    double sampleRateHz = 48000.0;
    int maxBlockSizeSamples = 512;
    int maxSidechainChannelCount = 2;
    bool prepared = false;

private:
    /// Both channels' filters side by side over a steady block (x0, x1 in; detector d0, d1 and
    /// optional listen l0, l1 out). False, with the filters untouched, when the block is not
    /// steady or met a value that resets a filter; the caller then filters channel by channel.
    bool filterStereo(const float* x0, const float* x1, float* d0, float* d1, float* l0, float* l1,
                      int n) noexcept;
    /// The feeds of an accepted block; whether its source was silence.
    bool fillFeeds(const InputBlock& in, const OutputBlock& out, int numSamples) noexcept;
    bool outputsUsable(const OutputBlock& out) const noexcept;
    bool sourceUsable(const InputBlock& in, int detectorChannelCount) const noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp
