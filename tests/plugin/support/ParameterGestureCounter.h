#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Counts what a host hears of one parameter: gesture begins and ends and value
// changes.
namespace tarvesh::dunmeresaucebuscomp::test_support
{
/// Listens to one parameter while it lives.
class ParameterGestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterGestureCounter(juce::AudioProcessorParameter& parameterToWatch)
        : parameter(parameterToWatch)
    {
        parameter.addListener(this);
    }

    ~ParameterGestureCounter() override { parameter.removeListener(this); }

    ParameterGestureCounter(const ParameterGestureCounter&) = delete;
    ParameterGestureCounter& operator=(const ParameterGestureCounter&) = delete;

    /// True when every begun gesture was ended.
    bool balanced() const { return begins == ends; }

    int begins = 0;
    int ends = 0;
    int changes = 0;

private:
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
};
} // namespace tarvesh::dunmeresaucebuscomp::test_support
