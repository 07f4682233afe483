#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/editor/bindings/ParameterAccess.h"
#include "plugin/editor/bindings/ParameterUndoSteps.h"
#include "plugin/editor/BottomControlBindings.h"
#include "plugin/editor/EditorLaneViews.h"
#include "plugin/processor/PluginProcessor.h"

#include <algorithm>
#include <string_view>

// The overlay callbacks of both charts: crossover drags, mix markers, mute and solo buttons and
// band clicks become writes of the chart's own lane (both lanes while Stereo Linked).
namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using ui_pro::controls::MultibandChartOverlay;
namespace ids = param_ids;

/// A low/mid crossover at or below this, or a mid/high one at or above the other, is parked at
/// the end of the axis: its band is off.
constexpr float kLowMidParkHz = 20.5f;
constexpr float kMidHighParkHz = 19999.5f;

/// Writes a plain value to the parameter of an id, notifying the host; an unknown id is skipped.
void writePlain(juce::AudioProcessorValueTreeState& tree, std::string_view id, float plainValue)
{
    if (auto* parameter = rangedParameter(tree, id))
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
}

/// Flushes what the tree holds back into the step open now and opens a step of its own, so the
/// next writes never merge with the edit before.
void openOwnUndoStep(juce::AudioProcessorValueTreeState& tree)
{
    recordPendingParameterChanges(tree);
    if (tree.undoManager != nullptr)
        tree.undoManager->beginNewTransaction();
}

/// One of the two crossovers: the ids of both lanes, the band switch, where it parks, its limit
/// and which lanes still have the band.
struct CrossoverRole
{
    std::string_view laneA;
    std::string_view laneB;
    std::string_view bandSwitch;
    bool (*inUse)(float hz);
    float limitHz;
    bool (*bandEnabledForLane)(juce::AudioProcessorValueTreeState&, int);
};

bool lowMidInUse(float hz)
{
    return hz > kLowMidParkHz;
}

bool midHighInUse(float hz)
{
    return hz < kMidHighParkHz;
}

CrossoverRole lowMidRole()
{
    return { ids::crossoverALowMidHz, ids::crossoverBLowMidHz, ids::bandLowEnable, lowMidInUse,
             lowMidCrossoverMinimumHz(), lowBandEnabledForLane };
}

CrossoverRole midHighRole()
{
    return { ids::crossoverAMidHighHz, ids::crossoverBMidHighHz, ids::bandHighEnable, midHighInUse,
             midHighCrossoverMaximumHz(), highBandEnabledForLane };
}

/// A crossover moved on chart `chartIndex` to `hz` (parked when out of use), with its band switch.
void writeCrossover(juce::AudioProcessorValueTreeState& tree, const CrossoverRole& role, int chartIndex, float hz)
{
    const bool inUse = role.inUse(hz);
    const float value = inUse ? hz : role.limitHz;
    if (channelModeOf(tree) == kStereoLinkedMode)
    {
        writePlain(tree, role.laneA, value);
        writePlain(tree, role.laneB, value);
        writePlain(tree, role.bandSwitch, inUse ? 1.0f : 0.0f);
        return;
    }
    const bool lanesB = chartIndex > 0;
    const auto ownId = lanesB ? role.laneB : role.laneA;
    const bool switchOn = rawParameterValue(tree, role.bandSwitch) >= 0.5f;
    if (! switchOn && inUse)
    {
        // Pulling a parked crossover back in: the other lane's band stays parked.
        writePlain(tree, role.laneA, role.limitHz);
        writePlain(tree, role.laneB, role.limitHz);
        writePlain(tree, ownId, hz);
        writePlain(tree, role.bandSwitch, 1.0f);
        return;
    }
    writePlain(tree, ownId, value);
    const int otherLane = 1 - std::clamp(chartIndex, 0, 1);
    const bool keepOn = switchOn && role.bandEnabledForLane(tree, otherLane);
    writePlain(tree, role.bandSwitch, keepOn || inUse ? 1.0f : 0.0f);
}
} // namespace

void PluginEditor::configureChartMultibandBindings()
{
    bindChartMultiband(chartA, 0);
    bindChartMultiband(chartB, 1);
    refreshMultibandOverlayFromParameters();
}

void PluginEditor::endCrossoverGestures(int chartIndex)
{
    auto& begun = crossoverGestureParameters[static_cast<std::size_t>(std::clamp(chartIndex, 0, 1))];
    for (auto* parameter : begun)
        parameter->endChangeGesture();
    begun.clear();
}

void PluginEditor::bindChartMultiband(ui_pro::controls::CompressorChartComponent& chart, int chartIndex)
{
    auto& tree = pluginProcessor.apvts;
    auto& overlay = chart.multibandOverlay;
    chart.setMultibandOverlayVisible(true);
    overlay.setBandMixEnabled(true);

    const auto linked = [&tree] { return channelModeOf(tree) == kStereoLinkedMode; };
    // The lane a chart writes: B for the second chart unless linked.
    const auto writeLane = [linked, chartIndex] { return ! linked() && chartIndex > 0 ? 1 : 0; };
    const auto takeActiveLane = [this, linked, chartIndex] {
        if (! linked())
            setActiveLaneForUi(std::clamp(chartIndex, 0, 1));
    };
    // Writes a band parameter of the chart's lane, and of lane B too while linked.
    const auto writeBand = [&tree, linked, writeLane](MultibandChartOverlay::Band band, std::string_view name,
                                                      float value) {
        const int bandIndex = bandIndexOf(band);
        writePlain(tree, bandParameterId(bandIndex, writeLane(), name), value);
        if (linked())
            writePlain(tree, bandParameterId(bandIndex, 1, name), value);
    };

    overlay.onCrossoverDragStarted = [this, &tree, linked, chartIndex] {
        endCrossoverGestures(chartIndex);
        openOwnUndoStep(tree);
        std::vector<std::string_view> crossoverIds;
        if (! linked() && chartIndex > 0)
            crossoverIds = { ids::crossoverBLowMidHz, ids::crossoverBMidHighHz };
        else if (linked())
            crossoverIds = { ids::crossoverALowMidHz, ids::crossoverAMidHighHz, ids::crossoverBLowMidHz,
                             ids::crossoverBMidHighHz };
        else
            crossoverIds = { ids::crossoverALowMidHz, ids::crossoverAMidHighHz };
        auto& begun = crossoverGestureParameters[static_cast<std::size_t>(chartIndex)];
        for (const auto id : crossoverIds)
            if (auto* parameter = rangedParameter(tree, id))
            {
                parameter->beginChangeGesture();
                begun.push_back(parameter);
            }
    };
    overlay.onCrossoverDragEnded = [this, chartIndex] { endCrossoverGestures(chartIndex); };
    overlay.onLowMidHzChanged = [this, &tree, takeActiveLane, chartIndex](float hz) {
        if (refreshingOverlays)
            return;
        takeActiveLane();
        writeCrossover(tree, lowMidRole(), chartIndex, hz);
    };
    overlay.onMidHighHzChanged = [this, &tree, takeActiveLane, chartIndex](float hz) {
        if (refreshingOverlays)
            return;
        takeActiveLane();
        writeCrossover(tree, midHighRole(), chartIndex, hz);
    };
    overlay.onBandMutedChanged = [this, &tree, writeBand](MultibandChartOverlay::Band band, bool muted) {
        if (refreshingOverlays)
            return;
        openOwnUndoStep(tree);
        writeBand(band, "mute", muted ? 1.0f : 0.0f);
    };
    overlay.onBandSoloedChanged = [this, &tree, writeBand](MultibandChartOverlay::Band band, bool soloed) {
        if (refreshingOverlays)
            return;
        openOwnUndoStep(tree);
        writeBand(band, "solo", soloed ? 1.0f : 0.0f);
    };
    overlay.onBandMixPercentChanged = [this, takeActiveLane, writeBand](MultibandChartOverlay::Band band,
                                                                        float percent) {
        if (refreshingOverlays)
            return;
        takeActiveLane();
        writeBand(band, "mix_pct", percent);
    };
    overlay.setClipEnabled(false);
    overlay.onBandClicked = [this, takeActiveLane](MultibandChartOverlay::Band band) {
        if (refreshingOverlays)
            return;
        takeActiveLane();
        const int bandIndex = bandIndexOf(band);
        if (bottomBindings == nullptr)
            return;
        if (bandIndex != bottomBindings->activeBand)
            bottomBindings->bindActiveBandParameters(bandIndex);
        else
            bottomBindings->showActiveBandAgain();
    };
}
} // namespace tarvesh::dunmeresaucebuscomp
