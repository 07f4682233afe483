#include "plugin/BottomControlBindings.h"

#include <algorithm>

// The bindings are not made yet: the object holds the active target only.
namespace tarvesh::dunmeresaucebuscomp
{
PluginEditor::BottomControlBindings::BottomControlBindings(PluginEditor& editorToBind)
    : editor(editorToBind)
{
}

PluginEditor::BottomControlBindings::~BottomControlBindings() = default;

void PluginEditor::BottomControlBindings::bindActiveBandParameters(int band)
{
    activeBand = std::clamp(band, 0, 2);
    activeLane = std::clamp(editor.activeLaneForUi, 0, 1);
}

void PluginEditor::BottomControlBindings::setActiveLane(int lane)
{
    activeLane = std::clamp(lane, 0, 1);
    editor.activeLaneForUi = activeLane;
}

void PluginEditor::BottomControlBindings::updateActiveReadout()
{
}

void PluginEditor::BottomControlBindings::refreshEffectiveAutoGrGainDisplay()
{
}

void PluginEditor::BottomControlBindings::applyActiveAccents(ui_pro::controls::LaneBandSelectorControl::ViewMode,
                                                             bool)
{
}

void PluginEditor::BottomControlBindings::configureActiveSelector()
{
}
} // namespace tarvesh::dunmeresaucebuscomp
