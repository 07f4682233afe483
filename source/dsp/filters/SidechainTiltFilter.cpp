/*
 * Builds the tilt cascade's coefficients and holds the span fitter that no processing path uses.
 * applyTargetCoefficients resets all 64 sections to identities. For a non-zero tilt it then fills
 * sections 0 to 3 with a low shelf, a high shelf and two peaking sections whose gains scale with
 * tilt / 6, and rescales section 3's numerator so the cascade reads 0 dB at 1 kHz. The span fitter
 * seeds per-slice gains from the target slope and refines them by coordinate search, scoring each
 * candidate by RMS and worst dB error. Redesigns and state clears both end by recounting the
 * active sections.
 */
#include "dsp/filters/SidechainTiltFilter.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace tarvesh::filters
{
namespace
{
using Section = SidechainTiltFilter::Section;

constexpr double kPivotHz = 1000.0;
// Divisor that maps the tilt to t in -1..1.
constexpr double kMaxTilt = 6.0;

// The tilt design at t = tilt / 6: frequencies, slopes or Q, and gains in dB per unit of t.
constexpr double kShelfSlope = 1.0;
// At t = 1 the low shelf gets -12 dB and the high shelf +12 dB.
constexpr double kShelfGainPerT = 12.0;
constexpr double kLowPeakHz = 142.0758106769742;
constexpr double kLowPeakQ = 3.830299637365018;
// Both peak gains scale with t, so they change sign with the tilt.
constexpr double kLowPeakGainPerT = -1.7998674068705895;
constexpr double kHighPeakHz = 7499.129717328756;
constexpr double kHighPeakQ = 1.2889716271890936;
constexpr double kHighPeakGainPerT = 0.6355569800831695;

// The span fit: 64 logarithmic slices of 30 Hz .. 16 kHz, errors taken at 160 frequencies.
constexpr double kFitLowHz = 30.0;
constexpr double kFitSpanRatio = 533.3333333333334; // 16000 / 30
// The error points run logarithmically from 30 Hz to 16 kHz with both ends included (j / 159).
constexpr int kFitErrorPoints = 160;
// Each pass visits every section once, so one fit builds 6 × 64 × 3 trial cascades.
constexpr int kFitPasses = 6;
constexpr double kFitStep = 1.0 / 32.0;
constexpr double kFitMaxGainDb = 24.0;
// Seed gains count only the part of each slice inside 250..4000 Hz.
constexpr double kFitStartLowHz = 250.0;
constexpr double kFitStartHighHz = 4000.0;

double limitFrequency(double rate, double f) noexcept
{
    // Caps a design frequency at 0.45 × rate, below Nyquist, with a floor of 1 Hz; at 44100 Hz the
    // cap is 19845 Hz.
    const double fMax = 0.45 * rate;
    if (f > fMax)
        f = fMax;
    return f < 1.0 ? 1.0 : f;
}

// Dividing by a0 gives the implied a0 = 1 that processSample expects; the state words keep their
// zero defaults.
Section normalized(double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    Section s;
    s.b0 = b0 / a0;
    s.b1 = b1 / a0;
    s.b2 = b2 / a0;
    s.a1 = a1 / a0;
    s.a2 = a2 / a0;
    return s;
}

/// The terms both cookbook shelves share: A, cos w0 and 2 sqrt(A) alpha (alpha from the slope).
struct ShelfTerms
{
    double A = 1.0;
    double c = 1.0;
    double twoSqrtAAlpha = 0.0;
};

ShelfTerms shelfTerms(double rate, double f, double shelfSlope, double gainDb) noexcept
{
    ShelfTerms t;
    // A is the square root of the linear amplitude gain; +12 dB gives A ≈ 1.995.
    t.A = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * limitFrequency(rate, f) / rate;
    t.c = std::cos(w0);
    // With slope 1 the (A + 1/A)(1/S - 1) term vanishes, leaving alpha = sin(w0)/2 × sqrt2.
    const double alpha = std::sin(w0) / 2.0 * std::sqrt((t.A + 1.0 / t.A) * (1.0 / shelfSlope - 1.0) + 2.0);
    t.twoSqrtAAlpha = 2.0 * std::sqrt(t.A) * alpha;
    return t;
}

/// Squared magnitude of one section at the angle whose unit phasor is e.
double sectionMagnitudeSquared(const Section& s, std::complex<double> e) noexcept
{
    // Evaluates H at z^-1 = e with a0 = 1; the ratio of norms gives |H|² without a square root.
    const std::complex<double> e2 = e * e;
    const std::complex<double> num = s.b0 + s.b1 * e + s.b2 * e2;
    const std::complex<double> den = 1.0 + s.a1 * e + s.a2 * e2;
    return std::norm(num) / std::norm(den);
}

bool hasIdentityCoefficients(const Section& s) noexcept
{
    return s.b0 == 1.0 && s.b1 == 0.0 && s.b2 == 0.0 && s.a1 == 0.0 && s.a2 == 0.0;
}

std::complex<double> unitPhasor(double hz, double rate) noexcept
{
    const double w = 2.0 * std::numbers::pi * hz / rate;
    // e^-jw is z^-1 on the unit circle, the form sectionMagnitudeSquared takes.
    return { std::cos(w), -std::sin(w) };
}

bool isPassThrough(const Section& s) noexcept
{
    // Zero state is required too, because leftover z1 would still be added to the output of an
    // identity section.
    return hasIdentityCoefficients(s) && s.z1 == 0.0 && s.z2 == 0.0;
}
} // namespace

void SidechainTiltFilter::prepare(double newSampleRate) noexcept
{
    sampleRateHz = sanitizeSampleRate(newSampleRate);
    prepared = true;
    applyTargetCoefficients();
    // Clearing after the redesign also recounts, so trailing sections that became identities drop
    // out once their state is zero.
    clearSectionState();
}

void SidechainTiltFilter::setTiltDbPerOctave(double value) noexcept
{
    storedTiltDbPerOctave = sanitizeTilt(value);
    // The states run on through the new coefficients.
    applyTargetCoefficients();
}

double SidechainTiltFilter::getSectionGainDb(int i) const noexcept
{
    return (i >= 0 && i < kNumSections) ? sectionGainsDb[static_cast<std::size_t>(i)] : 0.0;
}

void SidechainTiltFilter::clearSectionState() noexcept
{
    for (Section& s : sections)
    {
        s.z1 = 0.0;
        s.z2 = 0.0;
    }
    // Zeroed state can turn trailing identity sections into pass-throughs.
    updateActiveSectionCount();
}

double SidechainTiltFilter::sanitizeSampleRate(double rate) noexcept
{
    if (!std::isfinite(rate) || rate <= 0.0)
        return 48000.0;
    if (rate < 44100.0)
        return 44100.0;
    if (rate > 192000.0)
        return 192000.0;
    return rate;
}

double SidechainTiltFilter::sanitizeTilt(double value) noexcept
{
    if (!std::isfinite(value))
        return 0.0;
    return value < -kMaxTilt ? -kMaxTilt : (value > kMaxTilt ? kMaxTilt : value);
}

SidechainTiltFilter::Section
SidechainTiltFilter::makeLowShelfSection(double rate, double f, double shelfSlope, double gainDb) noexcept
{
    const ShelfTerms s = shelfTerms(rate, f, shelfSlope, gainDb);
    const double A = s.A, c = s.c, sa = s.twoSqrtAAlpha;
    return normalized(A * ((A + 1.0) - (A - 1.0) * c + sa), 2.0 * A * ((A - 1.0) - (A + 1.0) * c),
                      A * ((A + 1.0) - (A - 1.0) * c - sa), (A + 1.0) + (A - 1.0) * c + sa,
                      -2.0 * ((A - 1.0) + (A + 1.0) * c), (A + 1.0) + (A - 1.0) * c - sa);
}

SidechainTiltFilter::Section
SidechainTiltFilter::makeHighShelfSection(double rate, double f, double shelfSlope, double gainDb) noexcept
{
    const ShelfTerms s = shelfTerms(rate, f, shelfSlope, gainDb);
    const double A = s.A, c = s.c, sa = s.twoSqrtAAlpha;
    return normalized(A * ((A + 1.0) + (A - 1.0) * c + sa), -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
                      A * ((A + 1.0) + (A - 1.0) * c - sa), (A + 1.0) - (A - 1.0) * c + sa,
                      2.0 * ((A - 1.0) - (A + 1.0) * c), (A + 1.0) - (A - 1.0) * c - sa);
}

SidechainTiltFilter::Section SidechainTiltFilter::makePeakSection(double rate, double f, double q,
                                                                  double gainDb) noexcept
{
    // The negated test also turns a NaN Q into 1.
    if (!(q >= 1.0))
        q = 1.0;
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * limitFrequency(rate, f) / rate;
    const double c = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    // At 0 dB (A = 1) the numerator equals the denominator, giving a unity response.
    return normalized(1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A);
}

SidechainTiltFilter::Section SidechainTiltFilter::makeFirstOrderTiltSection(double rate, double f,
                                                                            double gainDb, int sign) noexcept
{
    // The negated test also rejects a NaN gain.
    if (!(gainDb > 0.0) || sign == 0)
        return {};
    const double fs = rate;
    const double K = std::tan(std::numbers::pi * limitFrequency(fs, f) / fs);
    // g is the linear gain and s its square root; 6 dB gives g ≈ 1.995 and s ≈ 1.41.
    const double g = std::pow(10.0, gainDb / 20.0);
    const double s = std::sqrt(g);
    const double c = 2.0 * fs;
    double p = K * c * s;
    double z = K * c / s;
    if (sign >= 0)
    {
        p = K * c / s;
        z = K * c * s;
    }
    // The response runs from sqrt(p/z) at DC to sqrt(z/p) at Nyquist, and k = sqrt(z/p) centres
    // it. For sign >= 0 that is 1/s to s, e.g. -3 dB to +3 dB for a 6 dB gain.
    const double k = std::sqrt(z / p);
    const double u = c + z;
    Section section;
    section.a1 = (z - c) / u;
    section.b0 = k * (c + p) / u;
    section.b1 = k * (p - c) / u;
    // With denominator 1 + a1·z^-1 the pole sits at -a1, so |a1| >= 1 puts it on or outside the
    // unit circle; such a design gives an identity.
    if (!(std::isfinite(section.a1) && std::isfinite(section.b0) && std::isfinite(section.b1)) ||
        std::fabs(section.a1) >= 1.0)
        return {};
    return section;
}

double SidechainTiltFilter::sectionCenterHz(int i) noexcept
{
    // r = 533.33^(1/64) ≈ 1.1031, and the centre is the geometric mean of the slice edges; slice 0
    // is centred near 31.5 Hz.
    const double r = std::pow(kFitSpanRatio, 1.0 / kNumSections);
    return std::sqrt(kFitLowHz * std::pow(r, i) * (kFitLowHz * std::pow(r, i + 1)));
}

double SidechainTiltFilter::targetGainDb(double tilt, double hz) noexcept
{
    // Tilt times octaves from the pivot; tilt 6 at 125 Hz gives -18 dB, which is clamped to -12.
    const double g = tilt * std::log2(hz / kPivotHz);
    return g < -12.0 ? -12.0 : (g > 12.0 ? 12.0 : g);
}

std::int64_t SidechainTiltFilter::quantizeErrorBin(double value) noexcept
{
    // Counts millionths, rounding half up; 0.0123456789 becomes 12346.
    const double bin = std::floor(value * 1.0e6 + 0.5);
    // Unusable errors sort last instead of overflowing the conversion.
    constexpr double kLimit = 9.0e18;
    // A NaN fails this test as well and lands in the top bin.
    if (!(bin < kLimit))
        return static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(bin > -kLimit ? bin : -kLimit);
}

void SidechainTiltFilter::applyTargetCoefficients() noexcept
{
    // The field is public, so it is sanitized again before use.
    storedTiltDbPerOctave = sanitizeTilt(storedTiltDbPerOctave);
    for (Section& s : sections)
    {
        s.b0 = 1.0;
        s.b1 = 0.0;
        s.b2 = 0.0;
        s.a1 = 0.0;
        s.a2 = 0.0;
    }
    sectionGainsDb.fill(0.0);

    if (storedTiltDbPerOctave != 0.0)
    {
        // E.g. tilt -3 gives t = -0.5: +6 dB on the low shelf and -6 dB on the high shelf.
        const double t = storedTiltDbPerOctave / kMaxTilt;
        const double gains[4] = { -kShelfGainPerT * t, kShelfGainPerT * t, kLowPeakGainPerT * t,
                                  kHighPeakGainPerT * t };
        const Section designs[4] = { makeLowShelfSection(sampleRateHz, kPivotHz, kShelfSlope, gains[0]),
                                     makeHighShelfSection(sampleRateHz, kPivotHz, kShelfSlope, gains[1]),
                                     makePeakSection(sampleRateHz, kLowPeakHz, kLowPeakQ, gains[2]),
                                     makePeakSection(sampleRateHz, kHighPeakHz, kHighPeakQ, gains[3]) };
        const std::complex<double> pivot = unitPhasor(kPivotHz, sampleRateHz);
        double pivotMagnitude = 1.0;
        for (std::size_t i = 0; i < 4; ++i)
        {
            Section& s = sections[i];
            s.b0 = designs[i].b0;
            s.b1 = designs[i].b1;
            s.b2 = designs[i].b2;
            s.a1 = designs[i].a1;
            s.a2 = designs[i].a2;
            sectionGainsDb[i] = gains[i];
            // The product of the four sections' magnitudes at 1 kHz feeds the correction below.
            pivotMagnitude *= std::sqrt(sectionMagnitudeSquared(s, pivot));
        }
        // Exactly 0 dB at the pivot.
        if (std::isfinite(pivotMagnitude) && pivotMagnitude > 0.0)
        {
            // Scaling only section 3's numerator scales the whole cascade uniformly.
            sections[3].b0 /= pivotMagnitude;
            sections[3].b1 /= pivotMagnitude;
            sections[3].b2 /= pivotMagnitude;
        }
    }
    updateActiveSectionCount();
}

void SidechainTiltFilter::updateActiveSectionCount() noexcept
{
    int count = kNumSections;
    // Only trailing pass-throughs are trimmed; an identity section between active ones still runs.
    while (count > 0 && isPassThrough(sections[static_cast<std::size_t>(count - 1)]))
        --count;
    activeSectionCount = count;
}

double SidechainTiltFilter::chooseBestSpanForCurrentFit(int k, double low, double mid, double high,
                                                        double tilt) noexcept
{
    // An out-of-range k keeps the current gain unchanged.
    if (k < 0 || k >= kNumSections)
        return mid;
    const auto slot = static_cast<std::size_t>(k);
    // Negative tilt makes every first-order section rise toward the lows.
    const int sign = tilt > 0.0 ? 1 : -1;
    // The candidate is written into sectionGainsDb so the trial build reads all 64 gains from one
    // array; the saved value goes back afterwards, leaving the choice to the caller.
    const double saved = sectionGainsDb[slot];

    const std::complex<double> pivot = unitPhasor(kPivotHz, sampleRateHz);
    // These are built once per call and shared by all three candidates.
    std::array<std::complex<double>, kFitErrorPoints> phasors;
    std::array<double, kFitErrorPoints> targets;
    for (int j = 0; j < kFitErrorPoints; ++j)
    {
        const double f = kFitLowHz * std::pow(kFitSpanRatio, static_cast<double>(j) / (kFitErrorPoints - 1));
        phasors[static_cast<std::size_t>(j)] = unitPhasor(f, sampleRateHz);
        targets[static_cast<std::size_t>(j)] = targetGainDb(tilt, f);
    }

    struct Score
    {
        std::int64_t rms = 0;
        std::int64_t worst = 0;
    };
    const double candidates[3] = { mid, low, high }; // ties prefer mid, then low, then high
    Score best;
    double bestGain = mid;
    std::array<Section, kNumSections> trial;
    for (int c = 0; c < 3; ++c)
    {
        sectionGainsDb[slot] = candidates[c];
        // All 64 sections are rebuilt for each candidate because the pivot scaling depends on
        // every one of them.
        for (int j = 0; j < kNumSections; ++j)
            trial[static_cast<std::size_t>(j)] = makeFirstOrderTiltSection(
                sampleRateHz, sectionCenterHz(j), sectionGainsDb[static_cast<std::size_t>(j)], sign);

        // The last section carries the 0 dB scaling at the pivot.
        double pivotSquared = 1.0;
        for (const Section& s : trial)
            pivotSquared *= sectionMagnitudeSquared(s, pivot);
        const double pivotMagnitude = std::sqrt(pivotSquared);
        if (std::isfinite(pivotMagnitude) && pivotMagnitude > 0.0)
        {
            // First-order sections have b2 = 0, so only b0 and b1 are scaled.
            trial.back().b0 /= pivotMagnitude;
            trial.back().b1 /= pivotMagnitude;
        }

        double sumSquares = 0.0;
        double worst = 0.0;
        for (std::size_t j = 0; j < phasors.size(); ++j)
        {
            // Identity sections would contribute exactly 1 and are skipped.
            double squared = 1.0;
            for (const Section& s : trial)
                if (!hasIdentityCoefficients(s))
                    squared *= sectionMagnitudeSquared(s, phasors[j]);
            const double magnitude = std::sqrt(squared);
            // The floor of 1e-30 (-600 dB) keeps log10 finite.
            const double error = 20.0 * std::log10(magnitude > 1.0e-30 ? magnitude : 1.0e-30) - targets[j];
            sumSquares += error * error;
            worst = std::fabs(error) > worst ? std::fabs(error) : worst;
        }
        const Score score{ quantizeErrorBin(std::sqrt(sumSquares / kFitErrorPoints)),
                           quantizeErrorBin(worst) };
        // Mid is taken first; a later candidate replaces it only on a strictly lower RMS, or on an
        // equal RMS with a lower worst error.
        if (c == 0 || score.rms < best.rms || (score.rms == best.rms && score.worst < best.worst))
        {
            best = score;
            bestGain = candidates[c];
        }
    }
    sectionGainsDb[slot] = saved;
    return bestGain;
}

void SidechainTiltFilter::fitSectionSpans() noexcept
{
    // A zero tilt leaves every gain at 0.
    sectionGainsDb.fill(0.0);
    const double tilt = sanitizeTilt(storedTiltDbPerOctave);
    if (tilt == 0.0)
        return;

    const double r = std::pow(kFitSpanRatio, 1.0 / kNumSections);
    for (int i = 0; i < kNumSections; ++i)
    {
        const double lo = kFitLowHz * std::pow(r, i);
        const double hi = kFitLowHz * std::pow(r, i + 1);
        const double top = hi < kFitStartHighHz ? hi : kFitStartHighHz;
        const double bottom = lo > kFitStartLowHz ? lo : kFitStartLowHz;
        if (top <= bottom)
            continue; // the slice lies outside 250..4000 Hz
        // Seed gain is |tilt| times the octaves the slice covers inside 250..4000 Hz. A slice
        // lying wholly inside covers ≈ 0.1415 octave, ≈ 0.85 dB at tilt 6.
        const double gain = std::log2(top / bottom) * std::fabs(tilt);
        sectionGainsDb[static_cast<std::size_t>(i)] = gain < kFitMaxGainDb ? gain : kFitMaxGainDb;
    }

    for (int pass = 0; pass < kFitPasses; ++pass)
    {
        for (int k = 0; k < kNumSections; ++k)
        {
            const double g = sectionGainsDb[static_cast<std::size_t>(k)];
            // The candidates are one step below and above, clamped to 0..24 dB; at g = 0, low
            // equals mid.
            const double low = g - kFitStep > 0.0 ? g - kFitStep : 0.0;
            const double high = g + kFitStep < kFitMaxGainDb ? g + kFitStep : kFitMaxGainDb;
            // Each update is stored at once, so later sections in the same pass are scored against
            // it.
            sectionGainsDb[static_cast<std::size_t>(k)] = chooseBestSpanForCurrentFit(k, low, g, high, tilt);
        }
    }
}
} // namespace tarvesh::filters
