/*
 * JUCE processor behind the test CLAP module. It has seven parameters, a main mono or stereo bus
 * and an optional sidechain that ducks the gain. A 20 ms timer acts as a host-visible actor: it
 * applies a whole preset set or an editor-like gain gesture whenever a switch parameter is turned
 * on. When a WholeParameterSetSink has been added as a listener, preset writes go through that
 * sink. State is XML of plain values under kStateTag, and setStateInformation and
 * isLoadableStateChunk both check that tag.
 */
#include "ClapTestProcessor.h"

#include <cmath>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
namespace
{
// Root tag written by getStateInformation; chunks with any other root are rejected.
const juce::Identifier kStateTag{ "KbcClapTestState" };

juce::AudioParameterFloatAttributes decibels()
{
    // Text with one decimal place, so -20 shows as "-20.0".
    return juce::AudioParameterFloatAttributes().withLabel("dB").withStringFromValueFunction(
        [](float value, int) { return juce::String(value, 1); });
}

class TestEditor final : public juce::AudioProcessorEditor
{
public:
    explicit TestEditor(ClapTestProcessor& owner)
        : juce::AudioProcessorEditor(owner)
    {
        // Sizes from 400 x 200 to 1600 x 800 at a fixed 2:1 ratio. The second argument of
        // setResizable leaves out a corner resizer, so only the host resizes.
        setResizeLimits(400, 200, 1600, 800);
        getConstrainer()->setFixedAspectRatio(2.0);
        setResizable(true, false);
        setSize(ClapTestProcessor::kEditorWidth, ClapTestProcessor::kEditorHeight);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkslateblue); }
};
} // namespace

ClapTestProcessor::ClapTestProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withInput("Sidechain", juce::AudioChannelSet::stereo(), false)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    // Each parameter id carries version hint 1.
    addParameter(gainDb = new juce::AudioParameterFloat({ "kbctest.gain_db", 1 }, "Gain",
                                                       juce::NormalisableRange<float>(-24.0f, 24.0f), 0.0f, decibels()));
    addParameter(duckDb = new juce::AudioParameterFloat({ "kbctest.duck_db", 1 }, "Duck",
                                                       juce::NormalisableRange<float>(-60.0f, 0.0f), -20.0f, decibels()));
    addParameter(mode = new juce::AudioParameterChoice({ "kbctest.mode", 1 }, "Mode",
                                                      juce::StringArray{ "Clean", "Mute", "Spare" }, 0));
    addParameter(action = new juce::AudioParameterBool({ "kbctest.action", 1 }, "Action", false));
    // Moves in 0.5 dB steps and is marked not automatable.
    addParameter(laneBTrimDb = new juce::AudioParameterFloat(
                     { "kbctest.lane_b.trim_db", 1 }, "Lane B Trim", juce::NormalisableRange<float>(-12.0f, 12.0f, 0.5f),
                     0.0f, decibels().withAutomatable(false)));
    addParameter(preset = new juce::AudioParameterBool({ "kbctest.preset", 1 }, "Preset", false));
    addParameter(usersPreset = new juce::AudioParameterBool({ "kbctest.users_preset", 1 }, "User's Preset", false));
    // Drives timerCallback every 20 ms; the destructor stops it before the members go.
    startTimer(20);
}

ClapTestProcessor::~ClapTestProcessor()
{
    stopTimer();
}

void ClapTestProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Only records rate and block size; processing keeps no state to reset.
    setRateAndBufferSizeDetails(sampleRate, maximumExpectedSamplesPerBlock);
}

bool ClapTestProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const auto mainIn = layout.getMainInputChannelSet();
    // Main input must match main output and be mono or stereo. Only input bus 1 is checked as a
    // sidechain, and it may be disabled, mono or stereo.
    if (mainIn != layout.getMainOutputChannelSet())
        return false;
    if (mainIn != juce::AudioChannelSet::mono() && mainIn != juce::AudioChannelSet::stereo())
        return false;
    if (layout.inputBuses.size() >= 2)
    {
        const auto sidechain = layout.inputBuses[1];
        return sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono()
            || sidechain == juce::AudioChannelSet::stereo();
    }
    return true;
}

template <typename Sample>
void ClapTestProcessor::process(juce::AudioBuffer<Sample>& buffer)
{
    // Output bus 0 is processed in place over its input.
    auto main = getBusBuffer(buffer, false, 0);
    float gain = juce::Decibels::decibelsToGain(gainDb->get());
    // Index 1 ("Mute") silences the output, while "Spare" behaves like "Clean".
    if (mode->getIndex() == 1)
        gain = 0.0f;
    if (getBusCount(true) > 1 && getBus(true, 1)->isEnabled())
    {
        auto sidechain = getBusBuffer(buffer, true, 1);
        Sample peak = 0;
        for (int c = 0; c < sidechain.getNumChannels(); ++c)
            peak = std::max(peak, sidechain.getMagnitude(c, 0, sidechain.getNumSamples()));
        // Uses the peak across all sidechain channels for the whole block. Above kDuckThreshold,
        // the gain is multiplied by the duck amount: 0 dB gain with -20 dB duck gives 0.1.
        if (peak > static_cast<Sample>(kDuckThreshold))
            gain *= juce::Decibels::decibelsToGain(duckDb->get());
    }
    main.applyGain(static_cast<Sample>(gain));
}

void ClapTestProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process(buffer);
}

void ClapTestProcessor::processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    process(buffer);
}

void ClapTestProcessor::addListener(juce::AudioProcessorListener* listener)
{
    juce::AudioProcessor::addListener(listener);
    // Adding a listener that is a sink replaces any sink stored before.
    if (auto* sink = dynamic_cast<WholeParameterSetSink*>(listener))
        wholeSetSink.store(sink);
}

void ClapTestProcessor::removeListener(juce::AudioProcessorListener* listener)
{
    WholeParameterSetSink* sink = dynamic_cast<WholeParameterSetSink*>(listener);
    // Clears the stored sink only when it is this listener, so removing any other listener leaves
    // it in place.
    wholeSetSink.compare_exchange_strong(sink, nullptr);
    juce::AudioProcessor::removeListener(listener);
}

void ClapTestProcessor::timerCallback()
{
    // Like a program change: a whole set, the switch that asked for it returned to off inside.
    // The user's preset is the same set chosen in the editor: the user's edit.
    if (preset->get() || usersPreset->get())
    {
        // Read first, because the writes below reset both switches.
        const bool usersEdit = usersPreset->get();
        // Normalised targets for the whole set, including both switches returned to off.
        const ParameterWrite writes[]{
            { gainDb, gainDb->convertTo0to1(kPresetGainDb) },
            { duckDb, duckDb->convertTo0to1(kPresetDuckDb) },
            { laneBTrimDb, laneBTrimDb->convertTo0to1(kPresetLaneBTrimDb) },
            { preset, 0.0f },
            { usersPreset, 0.0f },
        };
        auto* sink = wholeSetSink.load();
        if (sink != nullptr && usersEdit)
        {
            // Records the values before writing, so endUsersEdit receives only the parameters the
            // set actually changed.
            std::vector<float> before;
            for (const auto& write : writes)
                before.push_back(write.parameter->getValue());
            sink->beginUsersEdit();
            sink->writeWholeParameterSet(writes);
            std::vector<ParameterWrite> changed;
            for (std::size_t i = 0; i < before.size(); ++i)
                if (writes[i].parameter->getValue() != before[i])
                    changed.push_back({ writes[i].parameter, writes[i].parameter->getValue() });
            sink->endUsersEdit(*this, changed);
        }
        else if (sink != nullptr)
        {
            // A program-style set is written without the user-edit bracket.
            sink->writeWholeParameterSet(writes);
        }
        else
        {
            // With no sink, each parameter notifies the host on its own.
            for (const auto& write : writes)
                write.parameter->setValueNotifyingHost(write.normalisedValue);
        }
    }

    // Like an editor gesture followed by a deferred reset: the gain moves inside a gesture, the
    // switch returns to off without one.
    if (! action->get())
        return;
    // Only the gain change is bracketed; the switch reset below happens outside any gesture.
    gainDb->beginChangeGesture();
    *gainDb = kActionGainDb;
    gainDb->endChangeGesture();
    *action = false;
    // An open editor grows, as an editor does when its user drags its corner.
    if (auto* editor = getActiveEditor())
        editor->setSize(kEditorGrownWidth, kEditorGrownHeight);
}

juce::AudioProcessorEditor* ClapTestProcessor::createEditor()
{
    // The caller takes ownership of the returned editor.
    return new TestEditor(*this);
}

void ClapTestProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::XmlElement xml(kStateTag);
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            xml.setAttribute(ranged->getParameterID(), ranged->convertFrom0to1(ranged->getValue()));
    copyXmlToBinary(xml, destData);
}

bool ClapTestProcessor::isState(const juce::XmlElement& xml)
{
    return xml.hasTagName(kStateTag);
}

void ClapTestProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary(data, sizeInBytes);
    // Anything that is not XML with the state tag is ignored and leaves the parameters unchanged.
    if (xml == nullptr || ! isState(*xml))
        return;
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (xml->hasAttribute(ranged->getParameterID()))
                ranged->setValueNotifyingHost(
                    ranged->convertTo0to1(static_cast<float>(xml->getDoubleAttribute(ranged->getParameterID()))));
}
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing
