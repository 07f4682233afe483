#include "plugin/editor/bindings/HostParameterIndexMark.h"

#include "ui_pro/plugin/HostParameterIndexProperty.h"

#include <cmath>
#include <optional>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// The index a property holds, when it is a whole number in range; a text, a
// fraction, a non-finite number or an index the processor does not have is no
// mark.
std::optional<int> markedIndex(const juce::var& property, int parameterCount)
{
    double number = 0.0;
    if (property.isInt() || property.isInt64())
        number = static_cast<double>(static_cast<juce::int64>(property));
    else if (property.isDouble())
        number = static_cast<double>(property);
    else
        return std::nullopt;

    if (! std::isfinite(number) || number != std::floor(number) || number < 0.0
        || number >= static_cast<double>(parameterCount))
        return std::nullopt;
    return static_cast<int>(number);
}
} // namespace

void markHostParameterIndex(juce::Component& control, const juce::AudioProcessorParameter& parameter)
{
    control.getProperties().set(ui_pro::plugin::hostParameterIndexProperty(), parameter.getParameterIndex());
}

void clearHostParameterIndex(juce::Component& control)
{
    control.getProperties().remove(ui_pro::plugin::hostParameterIndexProperty());
}

int findHostParameterIndex(const juce::Component& control, const juce::Component& top, int parameterCount)
{
    for (const auto* component = &control; component != nullptr; component = component->getParentComponent())
    {
        const auto& property = component->getProperties()[ui_pro::plugin::hostParameterIndexProperty()];
        if (const auto index = markedIndex(property, parameterCount))
            return *index;
        if (component == &top)
            break;
    }
    return -1;
}
} // namespace tarvesh::dunmeresaucebuscomp
