#include "plugin/PluginEditor.h"

// Steps of construction and of the refresh whose work is not done yet: the refresh cycle, the
// chart and overlay bindings. Each is called where it belongs and does nothing for now.
namespace tarvesh::dunmeresaucebuscomp
{
void PluginEditor::timerCallback()
{
}

void PluginEditor::configureChartMultibandBindings()
{
}

void PluginEditor::refreshMultibandOverlayFromParameters()
{
}

void PluginEditor::refreshFooterTelemetry()
{
}

void PluginEditor::refreshGainReductionIntelligence()
{
}

void PluginEditor::refreshChartMeters()
{
}
} // namespace tarvesh::dunmeresaucebuscomp
