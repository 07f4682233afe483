// The host parameter layout: one host parameter per schema row, with its choice or value texts.
#include "parameters/VrelParameterIds.h"
#include "parameters/VrelParameterText.h"
#include "plugin/JuceText.h"
#include "plugin/processor/PluginProcessor.h"

#include <array>
#include <memory>
#include <span>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;

// Seven rows share these texts (the main ratio and the six band ratios). A choice parameter stores
// the position of its text, so "4:1" is stored as index 3.
constexpr std::array<std::string_view, 7> kRatioTexts{ "1.5:1", "2:1", "3:1", "4:1", "6:1", "10:1", "20:1" };
// Index 6, "Auto", follows the six fixed times. Inserting a time before it would change the index
// that every stored "Auto" value points to.
constexpr std::array<std::string_view, 7> kAttackTexts{ "0.1 ms", "0.3 ms", "1 ms", "3 ms",
                                                        "10 ms",  "30 ms",  "Auto" };
constexpr std::array<std::string_view, 7> kReleaseTexts{ "0.1 s", "0.2 s", "0.3 s", "0.6 s",
                                                         "0.8 s", "1.2 s", "Auto" };
constexpr std::array<std::string_view, 2> kDetectorSourceTexts{ "Internal", "External" };
// Index 0 is "Off". Each frequency text sits at index 1 to 8.
constexpr std::array<std::string_view, 9> kSidechainHpfTexts{ "Off",    "30 Hz",  "45 Hz",  "60 Hz", "90 Hz",
                                                              "120 Hz", "180 Hz", "240 Hz", "320 Hz" };
constexpr std::array<std::string_view, 3> kDetectorModeTexts{ "Peak", "RMS/Smooth",
                                                              "Classic Peak/RMS Blend" };
constexpr std::array<std::string_view, 3> kChannelModeTexts{ "Stereo Linked", "L/R", "M/S" };
constexpr std::array<std::string_view, 3> kChannelListenTexts{ "Off", "Lane A", "Lane B" };
constexpr std::array<std::string_view, 4> kColorModeTexts{ "Clean", "Classic VCA", "Console", "Drive" };
constexpr std::array<std::string_view, 4> kQualityTexts{ "Live", "Design", "Mix", "Master" };

// Pairs a schema id with its texts. The span views one of the constexpr arrays above, so it stays
// valid for the whole program.
struct ChoiceRow
{
    std::string_view id;
    std::span<const std::string_view> texts;
};

// The 28 choice rows of the schema and their texts in index order.
constexpr std::array<ChoiceRow, 28> kChoiceRows{ {
    { ids::ratio, kRatioTexts },
    { ids::bandLowARatio, kRatioTexts },
    { ids::bandLowBRatio, kRatioTexts },
    { ids::bandMidARatio, kRatioTexts },
    { ids::bandMidBRatio, kRatioTexts },
    { ids::bandHighARatio, kRatioTexts },
    { ids::bandHighBRatio, kRatioTexts },
    { ids::attack, kAttackTexts },
    { ids::bandLowAAttack, kAttackTexts },
    { ids::bandLowBAttack, kAttackTexts },
    { ids::bandMidAAttack, kAttackTexts },
    { ids::bandMidBAttack, kAttackTexts },
    { ids::bandHighAAttack, kAttackTexts },
    { ids::bandHighBAttack, kAttackTexts },
    { ids::release, kReleaseTexts },
    { ids::bandLowARelease, kReleaseTexts },
    { ids::bandLowBRelease, kReleaseTexts },
    { ids::bandMidARelease, kReleaseTexts },
    { ids::bandMidBRelease, kReleaseTexts },
    { ids::bandHighARelease, kReleaseTexts },
    { ids::bandHighBRelease, kReleaseTexts },
    { ids::detectorSource, kDetectorSourceTexts },
    { ids::sidechainHpfHz, kSidechainHpfTexts },
    { ids::detectorMode, kDetectorModeTexts },
    { ids::channelMode, kChannelModeTexts },
    { ids::msListen, kChannelListenTexts },
    { ids::colorMode, kColorModeTexts },
    { ids::quality, kQualityTexts },
} };

/// The choice texts of an id (exact comparison); empty for any other id.
juce::StringArray choicesFor(std::string_view id)
{
    // The choice parameter takes these texts in this order, so the parameter's integer index is
    // the position in the row's array.
    juce::StringArray texts;
    for (const auto& row : kChoiceRows)
        if (row.id == id)
            for (const auto text : row.texts)
                texts.add(detail::toJuceString(text));
    return texts;
}

std::unique_ptr<juce::RangedAudioParameter> makeHostParameter(const VrelParameterSpec& spec)
{
    // Every parameter gets version hint 1, whatever its kind.
    const juce::ParameterID parameterId{ detail::toJuceString(spec.id), 1 };
    const auto name = detail::toJuceString(spec.name);
    // The schema's flag counts as true for any nonzero value.
    const bool automatable = spec.automatable != 0;

    switch (spec.kind)
    {
        // The float default becomes a boolean at 0.5. For example, 0.4 gives false and 0.5 gives
        // true.
        case VrelParameterKind::Bool:
            return std::make_unique<juce::AudioParameterBool>(
                parameterId, name, spec.defaultValue >= 0.5f,
                juce::AudioParameterBoolAttributes().withAutomatable(automatable));
        // The float default is cut toward zero to give the choice index, so 2.9 selects index 2.
        // An id with no row gets an empty text list.
        case VrelParameterKind::Choice:
            return std::make_unique<juce::AudioParameterChoice>(
                parameterId, name, choicesFor(spec.id), static_cast<int>(spec.defaultValue),
                juce::AudioParameterChoiceAttributes().withAutomatable(automatable));
        // Float kinds, and any kind not named above, leave the switch and build a float parameter
        // below.
        case VrelParameterKind::Float:
        default: break;
    }

    // The lambda captures the decimals by value, so it keeps no reference to the spec.
    const auto decimals = spec.valueDecimals;
    const auto attributes =
        juce::AudioParameterFloatAttributes()
            .withLabel(detail::toJuceString(spec.unit))
            .withAutomatable(automatable)
            .withStringFromValueFunction(
                [decimals](float value, int)
                { return detail::toJuceString(formatVrelParameterValue(value, decimals)); })
            .withValueFromStringFunction([](const juce::String& text)
                                         { return parseVrelParameterValue(detail::toStringView(text)); });
    // A step of zero or below gives interval 0, which is a continuous range. Skew 1 keeps the
    // mapping linear. For example, with min -20 and max 0, a normalised value of 0.5 maps to -10.
    const juce::NormalisableRange<float> range(spec.minValue, spec.maxValue,
                                               spec.step > 0.0f ? spec.step : 0.0f, 1.0f, false);
    return std::make_unique<juce::AudioParameterFloat>(parameterId, name, range, spec.defaultValue,
                                                       attributes);
}
} // namespace

// The layout adds one parameter per schema row, in schema order. A parameter's position in the
// layout therefore matches its schema row.
juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& spec : getVrelParameterSchema())
        layout.add(makeHostParameter(spec));
    return layout;
}
} // namespace tarvesh::dunmeresaucebuscomp
