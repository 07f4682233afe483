#include "plugin/editor/bindings/ParameterValueText.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr int kMaximumTextLength = 64;
}

juce::String parameterValueText(const juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // A NaN would pass a clamp as a valid-looking value; it shows the start of
    // the range.
    const float clamped = std::isfinite(normalisedValue) ? std::clamp(normalisedValue, 0.0f, 1.0f)
                                                         : (normalisedValue > 0.0f ? 1.0f : 0.0f);
    const auto text = parameter.getText(clamped, kMaximumTextLength).trim();
    const auto label = parameter.getLabel().trim();
    if (label.isEmpty() || text.contains(label))
        return text;
    return text + " " + label;
}
} // namespace tarvesh::dunmeresaucebuscomp
