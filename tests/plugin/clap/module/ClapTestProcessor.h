#pragma once

#include "plugin/WholeParameterSetSink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A small processor that exercises every path of the CLAP wrapper without the product: a gain,
// sidechain ducking, a choice that mutes, a switch, a parameter the host may not automate, a
// message-thread action that changes parameters the way an editor gesture and a deferred reset
// do (and grows an open editor), a message-thread preset that writes a whole parameter set the
// way a program change does (or the user's preset, chosen in an editor), an editor with limits
// and a fixed aspect ratio, and an XML state.
namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
class ClapTestProcessor final : public juce::AudioProcessor, private juce::Timer
{
public:
    /// Output = input x gain, x duck gain while the sidechain peak exceeds kDuckThreshold,
    /// silent in mode "Mute".
    static constexpr float kDuckThreshold = 0.1f;
    /// The gain the message-thread action sets, in dB.
    static constexpr float kActionGainDb = 6.0f;
    static constexpr int kEditorWidth = 600;
    static constexpr int kEditorHeight = 300;
    /// The values of the message-thread preset.
    static constexpr float kPresetGainDb = -9.0f;
    static constexpr float kPresetDuckDb = -30.0f;
    static constexpr float kPresetLaneBTrimDb = 2.5f;
    /// The editor's size after the message-thread action.
    static constexpr int kEditorGrownWidth = 1000;
    static constexpr int kEditorGrownHeight = 500;

    ClapTestProcessor();
    ~ClapTestProcessor() override;

    const juce::String getName() const override { return "ClapTestProcessor"; }
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    /// Remembers a listener that takes whole parameter sets. Message thread.
    void addListener(juce::AudioProcessorListener* listener) override;
    void removeListener(juce::AudioProcessorListener* listener) override;

    /// True when `xml` is a state this processor loads.
    static bool isState(const juce::XmlElement& xml);

    juce::AudioParameterFloat* gainDb = nullptr;
    juce::AudioParameterFloat* duckDb = nullptr;
    juce::AudioParameterChoice* mode = nullptr;
    juce::AudioParameterBool* action = nullptr;
    juce::AudioParameterFloat* laneBTrimDb = nullptr;
    juce::AudioParameterBool* preset = nullptr;
    juce::AudioParameterBool* usersPreset = nullptr;

private:
    template <typename Sample>
    void process(juce::AudioBuffer<Sample>& buffer);
    void timerCallback() override;

    std::atomic<WholeParameterSetSink*> wholeSetSink{ nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClapTestProcessor)
};
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing
