#pragma once

#include "dsp/KeptRecord.h"
#include "dsp/filters/LinkwitzRiley4ThreeBandCrossover.h"

#include <cstddef>
#include <cstdint>

namespace tarvesh::filters
{
/// Splits two channels into low, mid and high bands and lets the caller change the crossover
/// frequencies and band layout on every block without clicks: each change glides both edges
/// along a logarithmic path with a half-cosine shape over 20 ms. Sanitizes the requested
/// frequencies and folds the bands of a reduced layout into the remaining one.
/// Plain value; prepare and reset off the audio thread or between blocks, processBlock on it.
class MultibandCrossoverRuntimeDezipper
{
public:
    /// Band layout. Values above 6 are invalid and mean MidOnly.
    enum class Mode : std::uint8_t
    {
        MidOnly = 0,   ///< low and high added into mid
        LowMid = 1,    ///< high added into mid
        MidHigh = 2,   ///< low added into mid
        ThreeBand = 3, ///< bands unchanged
        SumToLow = 4,  ///< mid and high added into low
        SumToMid = 5,  ///< as MidOnly
        SumToHigh = 6, ///< low and mid added into high
    };

    /// Allowed crossover range and the defaults for non-finite requests, in Hz.
    struct RangePolicy
    {
        float minHz = 20.0f;
        float maxHz = 20000.0f;
        float defaultLowMidHz = 250.0f;
        float defaultMidHighHz = 2500.0f;
    };

    struct Target
    {
        Mode mode = Mode::MidOnly;
        float lowMidHz = 250.0f;
        float midHighHz = 2500.0f;
        RangePolicy range;
    };

    /// Two input channels and three band outputs per channel; an input may equal one of its
    /// channel's outputs.
    struct Block
    {
        const float* input0 = nullptr;
        const float* input1 = nullptr;
        float* low0 = nullptr;
        float* mid0 = nullptr;
        float* high0 = nullptr;
        float* low1 = nullptr;
        float* mid1 = nullptr;
        float* high1 = nullptr;
        int numSamples = 0;
    };

    /// Rate in Hz (non-finite 48000, at least 8000), block limit (0..65536) and first target;
    /// both crossovers start steady on the target's edges with cleared state.
    void prepare(double newSampleRate, int newMaxBlockSize, const Target& initialTarget) noexcept;

    /// Clears every filter state and puts the cutoffs on the stored target; ends any glide.
    void reset() noexcept;

    /// Splits one block, starting a glide when the sanitized request differs from the stored
    /// target. Writes nothing when not prepared, when numSamples is outside 1..maxBlockSize or
    /// when a pointer is null. Audio thread.
    void processBlock(const Target& request, const Block& block) noexcept;

    /// Glide length in samples: 20 ms rounded, 64..4096 (960 when non-finite, 160 below 8 kHz).
    static int computeRampSamples(double rate) noexcept;

    /// Ceiling of every crossover edge in Hz for rate: 0.45 x rate, 21..20000
    /// (20000 when non-finite, 3600 below 8 kHz).
    static float effectiveMaxHz(double rate) noexcept;

    /// Returns the policy made usable for rate (finite, ordered, defaults inside and 1 Hz apart).
    static RangePolicy sanitizeRangePolicy(double rate, const RangePolicy& policy) noexcept;

    /// Returns t made usable for rate: valid mode, sanitized range, finite ordered frequencies
    /// inside the range and at least 1 Hz apart.
    static Target sanitizeTarget(double rate, const Target& t) noexcept;

    /// The low/mid and mid/high edges in Hz that t's mode uses.
    struct Edges
    {
        float lowMidHz = 20.0f;
        float midHighHz = 20000.0f;
    };
    Edges effectiveCutoffs(const Target& t) const noexcept;

    /// Prepares both crossovers on t's edges (clears their state).
    void configureCrossovers(const Target& t) noexcept;

    /// Starts a glide from the cutoffs reached now to newTarget's edges.
    void beginRetune(const Target& newTarget) noexcept;

    /// Code that writes target directly calls this afterwards: processBlock compares a repeated
    /// request with the target only when the request or the target changed.
    void targetWritten() noexcept { lastRequestTaken = false; }

    /// True when a and b hold the same mode and the same bits in every frequency.
    static bool sameBits(const Target& a, const Target& b) noexcept;

    /// True when the modes differ or a frequency moved by 0.01 Hz or more.
    static bool targetChanged(const Target& a, const Target& b) noexcept;

    static bool modeValid(Mode mode) noexcept { return static_cast<std::uint8_t>(mode) <= 6; }

    /// Folds the bands of both channels for mode's layout, element by element.
    static void recombineForMode(Mode mode, const Block& block) noexcept;

    /// Glide position (0..1, already shaped) on both crossovers.
    void applyInterpolation(float position) noexcept;

    /// Ends a glide whose count is complete exactly on the target.
    void promoteIfFinished() noexcept;

    /// 0 below 0, 1 above 1, else 0.5 - 0.5 cos(pi x).
    static float halfCosineToGain(float x) noexcept;

    static float finiteOr(float value, float fallback) noexcept;

    /// 1 when steady, else the glide's progress in 0..1.
    float rampPhase() const noexcept;

    /// n zeros into data; nothing for a null pointer or n <= 0.
    static void zero(float* data, int n) noexcept;

    /// Copies n floats (ranges may overlap); nothing for a null pointer or n <= 0.
    static void copy(const float* src, float* dst, int n) noexcept;

    /// Checking hooks: true when the block honours its contract. They change nothing.
    bool assertBlockContract(const Block& block) const noexcept;
    static bool assertNoOverlap(const float* a, const float* b, int n) noexcept;
    static bool assertNoOverlapMutable(float* a, float* b, int n) noexcept;

    bool isPrepared() const noexcept { return prepared; }
    bool isRamping() const noexcept { return ramping; }
    const Target& getTarget() const noexcept { return target; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    int getRampSamples() const noexcept { return rampSamples; }

    LinkwitzRiley4ThreeBandCrossover channel0Crossover;
    LinkwitzRiley4ThreeBandCrossover channel1Crossover;
    /// Code that writes the crossovers' sections directly (coefficients or state) calls this
    /// afterwards: the steady split keeps them in its vector layout from block to block until
    /// someone else writes them.
    void crossoversWritten() noexcept { keptSteps.held = false; }
    /// Size of that layout: three steps of eight sections' eight words.
    static constexpr std::size_t kKeptStepBytes = 3 * 8 * 8 * sizeof(float);
    Target target;
    double sampleRate = 48000.0;
    int maxBlockSize = 0;
    int rampSamples = 960;
    int rampPosition = 0;
    bool ramping = false;
    bool prepared = false;

private:
    /// The sections of both channels in the steady wide split's vector layout as its last block
    /// left them, valid while held: every other road that writes the sections lets go of them.
    struct KeptSteps
    {
        alignas(32) unsigned char vectors[kKeptStepBytes];
    };
    tarvesh::dsp::KeptRecord<KeptSteps> keptSteps;

    /// The last request processBlock took, valid until the next prepare or a write of the target
    /// from elsewhere: while valid, the target is that request sanitized (or within 0.01 Hz).
    Target lastRequest;
    bool lastRequestTaken = false;
    /// The buffers and length of the last block that passed processBlock's checks, and whether
    /// an output overlaps an input, valid until the next prepare (which may lower the limit).
    struct CheckedBlock
    {
        Block block;
        bool splitsInPlace = false;
    };
    tarvesh::dsp::KeptRecord<CheckedBlock> checkedBlock;

    /// True when block may be split: prepared, numSamples in 1..maxBlockSize, no null pointer.
    bool blockUsable(const Block& block) const noexcept;

    void processGlide(const Block& block) noexcept;
    /// Inline, as channelsAgree: processBlock calls them once per steady block.
    [[gnu::always_inline]] inline void processSteady(const Block& block) noexcept;
    /// True when both channels' inputs, coefficients and state words are bit-identical.
    [[gnu::always_inline]] inline bool channelsAgree(const Block& block) const noexcept;
    /// processSteady for agreeing channels: one split serves both.
    void processSteadyShared(const Block& block) noexcept;
};
} // namespace tarvesh::filters
