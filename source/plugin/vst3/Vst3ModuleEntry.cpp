// The VST3 module's factory entry point. JUCE's own entry is compiled under another name (see
// CMakeLists.txt) and stays inside the module; the host gets JUCE's factory behind ours.
#include "plugin/vst3/Vst3PluginFactory.h"

/// JUCE's GetPluginFactory, renamed where the framework's VST3 client is compiled.
extern "C" Steinberg::IPluginFactory* PLUGIN_API kbcJuceGetPluginFactory();

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return tarvesh::dunmeresaucebuscomp::Vst3PluginFactory::shared(&kbcJuceGetPluginFactory);
}
