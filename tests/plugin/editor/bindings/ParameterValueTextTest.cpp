/*
 * Checks parameterValueText, which turns a normalised value into a parameter's display text. The
 * value is clamped to 0..1, with NaN taken as 0, and formatted by the parameter's own text
 * function. The text is trimmed and followed by one space and the trimmed label. The label is left
 * off when it is blank or when the text already carries it, as in 12.0dB. A choice parameter shows
 * the name of the chosen item.
 */
#include "plugin/editor/bindings/ParameterValueText.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
/// A float parameter -24..24 whose texts come from `format`, with the label
/// given.
juce::AudioParameterFloat makeFloat(const juce::String& label, std::function<juce::String(float)> format)
{
    // The text function ignores the length argument and returns format's text for the value.
    return juce::AudioParameterFloat(juce::ParameterID{ "test", 1 }, "Test",
                                     juce::NormalisableRange<float>(-24.0f, 24.0f), 0.0f,
                                     juce::AudioParameterFloatAttributes().withLabel(label).withStringFromValueFunction(
                                         [format = std::move(format)](float value, int) { return format(value); }));
}

TEST(ParameterValueTextTest, AppendsTheLabelOnceAndOnlyWhenThereIsOne)
{
    struct Case
    {
        const char* name;
        const char* label;
        std::function<juce::String(float)> format;
        float normalised;
        const char* expected;
    };
    const auto plain = [](float value) { return juce::String(value, 1); };
    // On -24..24, 0.75 is 12 and 0.5 is 0. Leading and trailing spaces in the text and label are
    // trimmed before the two are joined with one space.
    const Case cases[] = {
        { "text and label", "dB", plain, 0.75f, "12.0 dB" },
        { "text already holds the label", "dB", [](float v) { return juce::String(v, 1) + "dB"; }, 0.75f, "12.0dB" },
        { "no label", "", plain, 0.5f, "0.0" },
        { "blank label", "  ", plain, 0.5f, "0.0" },
        { "text and label trimmed", " Hz ", [](float v) { return "  " + juce::String(v, 1) + " "; }, 1.0f, "24.0 Hz" },
        { "below 0 shows the start", "dB", plain, -0.5f, "-24.0 dB" },
        { "above 1 shows the end", "dB", plain, 3.0f, "24.0 dB" },
        { "NaN shows the start", "dB", plain, std::numeric_limits<float>::quiet_NaN(), "-24.0 dB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto parameter = makeFloat(c.label, c.format);
        EXPECT_EQ(parameterValueText(parameter, c.normalised), c.expected);
    }
}

TEST(ParameterValueTextTest, AChoiceShowsItsName)
{
    juce::AudioParameterChoice choice(juce::ParameterID{ "choice", 1 }, "Choice", { "Peak", "RMS/Smooth", "Blend" }, 2);
    // 0.5 of three items picks the middle one, and 1.0 the last.
    EXPECT_EQ(parameterValueText(choice, 0.5f), "RMS/Smooth");
    EXPECT_EQ(parameterValueText(choice, 1.0f), "Blend");
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
