#include "ui_pro/plugin/HostParameterIndexProperty.h"

namespace tarvesh::ui_pro::plugin
{

const juce::Identifier& hostParameterIndexProperty()
{
    static const juce::Identifier property { "tarveshHostParameterIndex" };
    return property;
}

} // namespace tarvesh::ui_pro::plugin
