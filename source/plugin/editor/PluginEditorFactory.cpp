#include "plugin/editor/PluginEditor.h"

#include "plugin/processor/PluginProcessor.h"

// PluginProcessor::createEditor lives with the editor so that no processor file includes an
// editor header: the editor includes the processor, never the other way round.
namespace tarvesh::dunmeresaucebuscomp
{
juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor(*this);
}
} // namespace tarvesh::dunmeresaucebuscomp
