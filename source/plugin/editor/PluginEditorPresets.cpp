#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameters.h"
#include "plugin/editor/bindings/ParameterUndoSteps.h"
#include "plugin/editor/PresetStepping.h"
#include "plugin/editor/VrelManifest.h"
#include "plugin/processor/PluginProcessor.h"

#include <algorithm>
#include <vector>

// The factory programs in the header's preset selector, the shown preset name and "Reset to
// Init".
namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using ui_pro::controls::PresetCategory;
using ui_pro::controls::PresetRow;

constexpr const char* kResetStepName = "Reset to Init";
} // namespace

void PluginEditor::configurePresetBindings()
{
    master.setInitAction([this] {
        resetToInit();
        master.setPresetName(kInitPresetName);
        refreshPresetRows();
        refreshHeaderActionState();
    });
    auto& selector = master.presetSelector;
    selector.onPrevious = [this] { loadPreviousPreset(); };
    selector.onNext = [this] { loadNextPreset(); };
    selector.onRefreshRequested = [this] { refreshPresetRows(); };
    selector.onPresetSelected = [this](int index) { loadPresetByIndex(index); };
}

void PluginEditor::refreshPresetRows()
{
    const int count = pluginProcessor.getNumPrograms();
    const int current = master.presetSelector.getCurrentIndex();
    std::vector<PresetRow> rows;
    rows.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        PresetRow row;
        row.index = i;
        row.name = pluginProcessor.getProgramName(i);
        row.kind = PresetCategory::Factory;
        row.isCurrent = i == current;
        row.category = "Factory";
        row.author = "Tarvesh";
        row.mode = "Factory";
        row.description = manifestStrings().name;
        rows.push_back(std::move(row));
    }
    master.presetSelector.setPresetRows(std::move(rows));
}

void PluginEditor::loadPreviousPreset()
{
    loadPresetByIndex(
        previousProgramIndex(master.presetSelector.getCurrentIndex(), pluginProcessor.getNumPrograms()));
}

void PluginEditor::loadNextPreset()
{
    loadPresetByIndex(nextProgramIndex(master.presetSelector.getCurrentIndex(), pluginProcessor.getNumPrograms()));
}

void PluginEditor::loadPresetByIndex(int index)
{
    const int count = pluginProcessor.getNumPrograms();
    if (index < 0 || index >= count)
        return;
    // A program change joins the undo step open now; the host hears of it as the user's edit.
    pluginProcessor.performUsersEdit([this, index] { pluginProcessor.setCurrentProgram(index); });
    const auto name = pluginProcessor.getProgramName(index);
    master.presetSelector.setPresetState(index, count, name);
    master.header.setPresetName(name);
    refreshPresetRows();
}

void PluginEditor::syncPresetDisplayFromProcessorState()
{
    const int count = pluginProcessor.getNumPrograms();
    const auto name = pluginProcessor.getCurrentPresetDisplayName().trim();
    if (name.isEmpty() || name.equalsIgnoreCase(kInitPresetName))
    {
        master.presetSelector.setPresetState(-1, count, kInitPresetName);
        master.header.setPresetName(kInitPresetName);
    }
    else
    {
        int index = -1;
        for (int i = 0; i < count && index < 0; ++i)
            if (pluginProcessor.getProgramName(i) == name)
                index = i;
        master.presetSelector.setPresetState(index, count, name);
        master.header.setPresetName(name);
    }
    refreshPresetRows();
}

void PluginEditor::resetToInit()
{
    // The processor's whole-set write clears the Auto GR offsets and pending hand-offs before
    // it writes the defaults: a band leaving Auto GR must not fold its offsets into the fresh
    // threshold and makeup. The name goes into the same step, so undo brings the old one back.
    pluginProcessor.performUsersEdit([this] {
        performNamedUndoStep(pluginProcessor.apvts, kResetStepName, [this] {
            pluginProcessor.applyParametersToApvts(makeDefaultVrelParameters());
            pluginProcessor.setCurrentPresetDisplayName(kInitPresetName);
        });
    });
    master.presetSelector.setPresetState(-1, pluginProcessor.getNumPrograms(), kInitPresetName);
    master.header.setPresetName(kInitPresetName);
}
} // namespace tarvesh::dunmeresaucebuscomp
