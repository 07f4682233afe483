#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace tarvesh::filters
{
/// Tilts a detector signal's spectrum around 1 kHz by -6..+6 dB per octave: a cascade of 64
/// second-order sections in double precision, of which the tilt design fills the first four
/// (shelves and peaking corrections, normalised to 0 dB at 1 kHz); the rest are identities.
/// Also carries a numerical span fitter of first-order sections that no processing path uses.
/// Plain value, usable from construction; prepare off the audio thread, the rest on it.
class SidechainTiltFilter
{
public:
    static constexpr int kNumSections = 64;

    /// One second-order section (a0 = 1) with its state.
    struct Section
    {
        double b0 = 1.0;
        double b1 = 0.0;
        double b2 = 0.0;
        double a1 = 0.0;
        double a2 = 0.0;
        double z1 = 0.0;
        double z2 = 0.0;
    };

    SidechainTiltFilter() noexcept { applyTargetCoefficients(); }

    /// Sets the rate (see sanitizeSampleRate), redesigns and clears every state word.
    void prepare(double newSampleRate) noexcept;

    /// Clears every state word; the design stays.
    void reset() noexcept { clearSectionState(); }

    /// Stores the sanitized tilt in dB per octave and redesigns; states run on. Audio thread.
    void setTiltDbPerOctave(double value) noexcept;

    /// Filters one sample. Audio thread.
    float processSample(float x) noexcept
    {
        if (!std::isfinite(x))
        {
            clearSectionState();
            return 0.0f;
        }
        double v = x;
        for (int i = 0; i < activeSectionCount; ++i)
        {
            Section& s = sections[static_cast<std::size_t>(i)];
            double y = s.b0 * v + s.z1;
            const double next1 = s.b1 * v - s.a1 * y + s.z2;
            const double next2 = s.b2 * v - s.a2 * y;
            s.z1 = std::fabs(next1) < kFlushThreshold ? 0.0 : next1;
            s.z2 = std::fabs(next2) < kFlushThreshold ? 0.0 : next2;
            if (std::fabs(y) < kFlushThreshold)
                y = 0.0;
            v = y;
        }
        // The sections past activeSectionCount are identities at rest: each would only flush.
        if (std::fabs(v) < kFlushThreshold)
            return 0.0f;
        if (!std::isfinite(v))
        {
            clearSectionState();
            return 0.0f;
        }
        if (v > kMaxFloat)
            v = kMaxFloat;
        else if (v < -kMaxFloat)
            v = -kMaxFloat;
        return static_cast<float>(v);
    }

    bool isPrepared() const noexcept { return prepared; }
    double sampleRate() const noexcept { return sampleRateHz; }
    double tiltDbPerOctave() const noexcept { return storedTiltDbPerOctave; }
    /// Gain in dB of section i as designed or fitted; 0 outside 0..63.
    double getSectionGainDb(int i) const noexcept;
    /// Number of leading sections processed per sample; the rest are identities at rest.
    int getActiveSectionCount() const noexcept { return activeSectionCount; }

    /// Zeroes both state words of every section.
    void clearSectionState() noexcept;

    /// 48000 for a non-finite or non-positive rate, else clamped to 44100..192000 Hz.
    static double sanitizeSampleRate(double rate) noexcept;
    /// 0 for a non-finite value, else clamped to -6..6 dB per octave.
    static double sanitizeTilt(double value) noexcept;

    /// Cookbook low shelf at f Hz (limited to 1..0.45 x rate) with shelf slope and gain in dB.
    static Section makeLowShelfSection(double rate, double f, double shelfSlope, double gainDb) noexcept;
    /// Cookbook high shelf, arguments as makeLowShelfSection.
    static Section makeHighShelfSection(double rate, double f, double shelfSlope, double gainDb) noexcept;
    /// Cookbook peaking section; Q is raised to at least 1.
    static Section makePeakSection(double rate, double f, double q, double gainDb) noexcept;
    /// First-order shelving section of the span fit: +gainDb toward the highs for sign >= 0,
    /// toward the lows otherwise; identity for gainDb <= 0, sign 0 or an unusable design.
    static Section makeFirstOrderTiltSection(double rate, double f, double gainDb, int sign) noexcept;

    /// Geometric centre in Hz of the i-th of 64 logarithmic slices of 30 Hz..16 kHz.
    static double sectionCenterHz(int i) noexcept;
    /// Ideal tilt response in dB at hz, clamped to -12..12.
    static double targetGainDb(double tilt, double hz) noexcept;
    /// Error value rounded to a 1e-6 grid, for comparisons without float noise.
    static std::int64_t quantizeErrorBin(double value) noexcept;
    /// Span fit step: the best of three gains for section k against the current fit.
    double chooseBestSpanForCurrentFit(int k, double low, double mid, double high, double tilt) noexcept;
    /// Fits sectionGainsDb to the stored tilt with first-order sections (writes nothing else).
    /// Heavy; never on a processing path.
    void fitSectionSpans() noexcept;

    /// Redesigns every section from the stored tilt; states are kept.
    void applyTargetCoefficients() noexcept;

    static constexpr double kFlushThreshold = 1.0e-20;
    static constexpr double kMaxFloat = 3.4028234663852886e38;

    double sampleRateHz = 48000.0;
    double storedTiltDbPerOctave = 0.0;
    bool prepared = false;
    std::array<Section, kNumSections> sections{};
    std::array<double, kNumSections> sectionGainsDb{};

private:
    void updateActiveSectionCount() noexcept;

    // Sections from this index on have identity coefficients and zero state, so they pass
    // every sample through unchanged apart from the flush that the loop's end applies.
    int activeSectionCount = 0;
};
} // namespace tarvesh::filters
