/*
 * Implements the helpers tests use to drive a PluginProcessor as a host or editor would: looking
 * up host parameters by id, setting plain values with host notification, reading the live raw and
 * the held values, moving state through text or memory chunks, and pushing sine blocks through
 * processBlock. setPlainNotifying and heldPlainValue go through hostParameter, which turns an
 * unknown id into a recorded test failure and an exception.
 */
#include "support/ProcessorFixture.h"

#include "plugin/JuceText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tarvesh::dunmeresaucebuscomp::test_support
{
juce::RangedAudioParameter& hostParameter(PluginProcessor& processor, std::string_view id)
{
    auto* parameter = processor.apvts.getParameter(detail::toJuceString(id));
    if (parameter == nullptr)
    {
        // ADD_FAILURE records the failure, and the throw keeps the caller from going on with a
        // null parameter.
        ADD_FAILURE() << "no host parameter " << id;
        throw std::runtime_error("missing host parameter");
    }
    return *parameter;
}

void setPlainNotifying(PluginProcessor& processor, std::string_view id, float plainValue)
{
    auto& parameter = hostParameter(processor, id);
    // Converts plain to normalised first: for a linear range of -60 to 0, -30 becomes 0.5.
    parameter.setValueNotifyingHost(parameter.convertTo0to1(plainValue));
}

float rawValue(PluginProcessor& processor, std::string_view id)
{
    // Reads the atomic the tree keeps for the audio thread.
    return processor.apvts.getRawParameterValue(detail::toJuceString(id))->load();
}

float heldPlainValue(PluginProcessor& processor, std::string_view id)
{
    auto& parameter = hostParameter(processor, id);
    // Reads the parameter object's own normalised value and converts it back to plain.
    return parameter.convertFrom0to1(parameter.getValue());
}

std::string stateText(PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    // The chunk's bytes are read as text.
    return block.toString().toStdString();
}

void loadText(PluginProcessor& processor, const std::string& text)
{
    processor.setStateInformation(text.data(), static_cast<int>(text.size()));
}

void loadChunk(PluginProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
}

template <typename Sample>
void fillSine(juce::AudioBuffer<Sample>& buffer, double rate, double hz, double amplitude, long start)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(
                c, i,
                static_cast<Sample>(amplitude * std::sin(2.0 * std::numbers::pi * hz *
                                                         static_cast<double>(start + i) / rate)));
}

// Explicit instantiations, since the template is defined only in this file.
template void fillSine(juce::AudioBuffer<float>&, double, double, double, long);
template void fillSine(juce::AudioBuffer<double>&, double, double, double, long);

juce::AudioBuffer<float> runSineBlocks(PluginProcessor& processor, int blocks, int samples, double rate,
                                       double amplitude)
{
    // One buffer is refilled every block and processBlock works in place, so what is returned is
    // the last block's output.
    juce::AudioBuffer<float> buffer(2, samples);
    // An empty MIDI buffer; only audio is driven.
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        fillSine(buffer, rate, 1000.0, amplitude, static_cast<long>(block) * samples);
        processor.processBlock(buffer, midi);
    }
    return buffer;
}

template <typename Sample>
double peakOf(const juce::AudioBuffer<Sample>& buffer)
{
    // Starting at 0 makes an empty buffer's peak 0.
    double peak = 0.0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            peak = std::max(peak, std::abs(static_cast<double>(buffer.getSample(c, i))));
    return peak;
}

template double peakOf(const juce::AudioBuffer<float>&);
template double peakOf(const juce::AudioBuffer<double>&);
} // namespace tarvesh::dunmeresaucebuscomp::test_support
