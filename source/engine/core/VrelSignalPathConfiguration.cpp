// Engine configuration: the parameter snapshot turned into the stages' settings, and the code
// mappers that translate the snapshot's choice codes.
#include "engine/core/VrelSignalPath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using BandSettings = dsp::VrelMultibandLaneCompressor::BandSettings;

// Ratio codes 0 to 6 index this table, so code 3 gives 4.0; ratioValue returns 4.0 for any other
// code.
constexpr std::array<float, 7> kRatioByCode{ 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 10.0f, 20.0f };
// Both crossover edges are kept inside 20 Hz to 20 kHz, and crossoverEdges keeps them at least 1
// Hz apart.
constexpr double kLowestEdgeHz = 20.0;
constexpr double kHighestEdgeHz = 20000.0;
// Effective thresholds are clamped to this range, and a switched-off band is given the top of it.
constexpr float kLowestThresholdDb = -40.0f;
constexpr float kHighestThresholdDb = 20.0f;

// Clamps the code to 0..highest before narrowing it, so highest must fit in eight bits. For
// example, -3 gives 0, and 9 with highest 6 gives 6.
std::uint8_t limitCode(std::int32_t code, std::int32_t highest) noexcept
{
    return static_cast<std::uint8_t>(std::clamp(code, std::int32_t{ 0 }, highest));
}

/// Within lo..hi when finite, else the fallback (checked before clamping: a clamp keeps NaN).
double limitedOr(double value, double fallback, double lo, double hi) noexcept
{
    return std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
}

// The float overload follows the same rule: a non-finite value yields the fallback, not a clamped
// NaN.
float limitedOr(float value, float fallback, float lo, float hi) noexcept
{
    return std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
}
} // namespace

// Stores the snapshot and clears engineConfigured only when its bytes differ from the snapshot the
// stages were last configured from. Because this is a byte comparison, 0.0 and -0.0 count as a
// change, while NaNs with identical bits do not.
void VrelSignalPath::setParameters(const VrelParameters& newParameters) noexcept
{
    parameters = newParameters;
    // The stages' settings follow the parameters alone: they are written again at the next block
    // only when these differ from the ones they were written from. (Compared here, where a
    // snapshot arrives, instead of at every block.)
    if (engineConfigured && std::memcmp(&configuredParameters, &parameters, sizeof(VrelParameters)) != 0)
        engineConfigured = false;
    // Unlike the stage settings, trim targets, quality and latency are pushed again on every call.
    updateWrapperParameters();
}

void VrelSignalPath::updateWrapperParameters() noexcept
{
    if (!prepared)
        return;
    trim.setBlockTargets(parameters.inputTrimDb, parameters.outputTrimDb);
    // The quality switch is completed here, before its latency is read, so the dry delay uses the
    // value the quality stage reports after the switch.
    quality.requestQuality(qualityMode(parameters.quality));
    quality.completeSetupBoundarySwitch();
    const int latency = quality.telemetry().latencySamples;
    currentLatencySamples.store(latency, std::memory_order_relaxed);
    dryWet.setDryDelaySamples(latency);
}

// Lanes, detectors, crossover edges and the settings of each band in each lane are written only
// from parameters, reading band records through configuredBand.
void VrelSignalPath::configureEngine() noexcept
{
    dsp::VrelMultibandLaneCompressor& lc = laneCompressor;
    // In Stereo Linked mode, lane B also gets lane A's crossover frequencies.
    const bool linked = laneMode(parameters.channelMode) == 0;
    lc.laneMode = laneMode(parameters.channelMode);

    for (VrelDetectorWrapper& detector : lc.detectors)
        detector.setParams({ 0, detectorMode(parameters.detectorMode) });

    const bool lowEnabled = parameters.bandLowEnable == 1;
    const bool highEnabled = parameters.bandHighEnable == 1;
    const std::array<CrossoverEdges, kLanes> edges{
        crossoverEdges(parameters.crossoverALowMidHz, parameters.crossoverAMidHighHz, lowEnabled, highEnabled),
        linked ? crossoverEdges(parameters.crossoverALowMidHz, parameters.crossoverAMidHighHz, lowEnabled,
                                highEnabled)
               : crossoverEdges(parameters.crossoverBLowMidHz, parameters.crossoverBMidHighHz, lowEnabled,
                                highEnabled)
    };
    for (int l = 0; l < kLanes; ++l)
    {
        // Rewriting an unchanged target would restart the crossover's retune.
        if (edgeMoved(lc.lowMidHz[l], edges[l].lowMidHz) || edgeMoved(lc.midHighHz[l], edges[l].midHighHz))
        {
            lc.lowMidHz[l] = edges[l].lowMidHz;
            lc.midHighHz[l] = edges[l].midHighHz;
        }
    }

    // The mid band cannot be switched off, so it always takes its configured settings.
    const std::array<bool, kBands> bandEnabled{ lowEnabled, true, highEnabled };
    // Solo is collected per lane before any outputGain is written, because one soloed band
    // silences every unsoloed band of that lane.
    std::array<bool, kLanes> laneHasSolo{};
    for (int l = 0; l < kLanes; ++l)
        for (int b = 0; b < kBands; ++b)
            laneHasSolo[l] = laneHasSolo[l] || configuredBand(b, l).solo;

    const float kneeDb = parameters.kneeDb;
    const bool autoMakeup = parameters.autoMakeup == 1;
    for (int b = 0; b < kBands; ++b)
    {
        for (int l = 0; l < kLanes; ++l)
        {
            const VrelBandParameters& r = configuredBand(b, l);
            BandSettings& s = lc.bandSettings[b][l];
            // Percent becomes a fraction: 50 gives 0.5, 150 gives 1.0, and NaN gives 1.0.
            s.mix = limitedOr(0.01f * r.mixPct, 1.0f, 0.0f, 1.0f);
            if (bandEnabled[b])
            {
                s.thresholdDb = effectiveThresholdDb(r);
                s.ratio = ratioValue(r.ratio);
                s.kneeDb = kneeDb;
                s.makeupDb = r.makeupDb;
                s.makeupOffsetDb = r.autoMakeupOffsetDb;
                s.autoMakeup = autoMakeup;
            }
            else
            {
                // A switched-off band gets ratio 1 at the highest threshold with no makeup, so it
                // applies no gain change, while its attack and release are still written below.
                s.thresholdDb = kHighestThresholdDb;
                s.ratio = 1.0f;
                s.kneeDb = kneeDb;
                s.makeupDb = 0.0f;
                s.makeupOffsetDb = 0.0f;
                s.autoMakeup = false;
            }
            s.attack = attackValue(r.attack);
            s.release = releaseValue(r.release);
            // Solo outranks mute within a lane and never reaches across lanes.
            if (laneHasSolo[l])
                s.outputGain = r.solo ? 1.0f : 0.0f;
            else
                s.outputGain = r.mute ? 0.0f : 1.0f;
        }
    }
}

// In Stereo Linked mode, both lanes read lane 0's record, so lane B's stored values have no effect
// there.
const VrelBandParameters& VrelSignalPath::configuredBand(int band, int lane) const noexcept
{
    const int sourceLane = laneMode(parameters.channelMode) == 0 ? 0 : lane;
    return parameters.bands[vrelBandIndex(static_cast<std::size_t>(band), static_cast<std::size_t>(sourceLane))];
}

// The offset is added before clamping: -35 plus -10 gives -45, which becomes -40; a non-finite sum
// gives 0.
float VrelSignalPath::effectiveThresholdDb(const VrelBandParameters& band) noexcept
{
    return limitedOr(band.thresholdDb + band.autoThresholdOffsetDb, 0.0f, kLowestThresholdDb,
                     kHighestThresholdDb);
}

VrelSignalPath::CrossoverEdges VrelSignalPath::crossoverEdges(float lowMidHz, float midHighHz, bool lowEnabled,
                                                              bool highEnabled) noexcept
{
    // A non-finite edge falls back to 250 Hz for the low-mid edge and 2500 Hz for the mid-high
    // edge.
    double lo = limitedOr(static_cast<double>(lowMidHz), 250.0, kLowestEdgeHz, kHighestEdgeHz);
    double hi = limitedOr(static_cast<double>(midHighHz), 2500.0, kLowestEdgeHz, kHighestEdgeHz);
    // Edges closer than 1 Hz are pushed to 1 Hz apart around their midpoint; at either end of the
    // range they are pinned there instead. For example, 1000 and 1000.4 become 999.7 and 1000.7.
    if (hi < lo + 1.0)
    {
        if (lo <= kLowestEdgeHz)
        {
            lo = kLowestEdgeHz;
            hi = kLowestEdgeHz + 1.0;
        }
        else if (hi >= kHighestEdgeHz)
        {
            lo = kHighestEdgeHz - 1.0;
            hi = kHighestEdgeHz;
        }
        else
        {
            const double m = (lo + hi) / 2.0;
            if (m < kLowestEdgeHz + 0.5)
            {
                lo = kLowestEdgeHz;
                hi = kLowestEdgeHz + 1.0;
            }
            else if (m > kHighestEdgeHz - 0.5)
            {
                lo = kHighestEdgeHz - 1.0;
                hi = kHighestEdgeHz;
            }
            else
            {
                lo = m - 0.5;
                hi = m + 0.5;
            }
        }
    }
    // After the spacing, so a switched-off band opens its edge fully.
    if (!lowEnabled)
        lo = kLowestEdgeHz;
    if (!highEnabled)
        hi = kHighestEdgeHz;
    return { lo, hi };
}

// The tolerance is relative to the larger magnitude, with a minimum scale of 1. At 1000 Hz any
// step above 1e-6 Hz counts as a move, so 1000 against 1000.0000005 does not.
bool VrelSignalPath::edgeMoved(double stored, double next) noexcept
{
    const double scale = std::max({ std::fabs(next), std::fabs(stored), 1.0 });
    return std::fabs(stored - next) > 1.0e-9 * scale;
}

float VrelSignalPath::ratioValue(std::int32_t code) noexcept
{
    // Casting to unsigned makes every negative code too large for the table, so -1 falls back to
    // 4.0.
    const auto index = static_cast<std::uint32_t>(code);
    return index < kRatioByCode.size() ? kRatioByCode[index] : 4.0f;
}

std::uint8_t VrelSignalPath::attackValue(std::int32_t code) noexcept
{
    return limitCode(code, 6);
}

std::uint8_t VrelSignalPath::releaseValue(std::int32_t code) noexcept
{
    return limitCode(code, 6);
}

std::uint8_t VrelSignalPath::detectorMode(std::int32_t code) noexcept
{
    return limitCode(code, 2);
}

std::uint8_t VrelSignalPath::sidechainHpf(std::int32_t code) noexcept
{
    return limitCode(code, 8);
}

ColorMode VrelSignalPath::colorMode(std::int32_t code) noexcept
{
    return static_cast<ColorMode>(limitCode(code, 3));
}

// The code is ignored, so every snapshot selects Live.
QualityMode VrelSignalPath::qualityMode(std::int32_t /*code*/) noexcept
{
    return QualityMode::Live;
}

// A non-finite dB value gives unity. The power is computed in double, so -6 dB gives about 0.501.
float VrelSignalPath::dbToLinear(float db) noexcept
{
    if (!std::isfinite(db))
        return 1.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(db) / 20.0));
}
} // namespace tarvesh::dunmeresaucebuscomp
