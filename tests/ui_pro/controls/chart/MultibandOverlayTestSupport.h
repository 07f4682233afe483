#pragma once

// An overlay the size the chart gives it over a 600 x 300 chart, whose eleven callbacks write
// what they report into one event list; shared by the overlay's model, layout and painting tests.

#include "ui_pro/controls/chart/MultibandChartOverlay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarvesh::ui_pro::controls::overlaytest
{

using Band = MultibandChartOverlay::Band;
using ClipMode = MultibandChartOverlay::ClipMode;

constexpr int kWidth = 473;
constexpr int kHeight = 318;
// With the crossovers at 250 Hz and 2500 Hz the lines lie at these columns of a 473 px overlay.
constexpr int kLowMidX = 173;
constexpr int kMidHighX = 330;

inline const char* bandName(Band band)
{
    switch (band)
    {
        case Band::Low:
            return "Low";
        case Band::Mid:
            return "Mid";
        case Band::High:
            return "High";
    }
    return "?";
}

inline juce::String clipName(ClipMode mode)
{
    return juce::String(static_cast<int>(mode));
}

/// The overlay at 473 x 318 with every callback recording "name:band:value" entries.
struct RecordingOverlay
{
    RecordingOverlay()
    {
        overlay.setBounds(0, 0, kWidth, kHeight);
        overlay.onBandClipModeChanged = [this](Band band, ClipMode mode)
        { record(juce::String("clip:") + bandName(band) + ":" + clipName(mode)); };
        overlay.onBandMutedChanged = [this](Band band, bool on)
        { record(juce::String("mute:") + bandName(band) + ":" + juce::String(on ? 1 : 0)); };
        overlay.onBandSoloedChanged = [this](Band band, bool on)
        { record(juce::String("solo:") + bandName(band) + ":" + juce::String(on ? 1 : 0)); };
        overlay.onBandHrListenChanged = [this](Band band, bool on)
        { record(juce::String("hr:") + bandName(band) + ":" + juce::String(on ? 1 : 0)); };
        overlay.onHrListenChanged = [this](bool any) { record("anyHr:" + juce::String(any ? 1 : 0)); };
        overlay.onLowMidHzChanged = [this](float hz)
        {
            record("lowMid");
            lowMidReports.push_back(hz);
        };
        overlay.onMidHighHzChanged = [this](float hz)
        {
            record("midHigh");
            midHighReports.push_back(hz);
        };
        overlay.onBandMixPercentChanged = [this](Band band, float percent)
        {
            record(juce::String("mix:") + bandName(band));
            mixReports.push_back(percent);
        };
        overlay.onBandClicked = [this](Band band) { record(juce::String("clicked:") + bandName(band)); };
        overlay.onCrossoverDragStarted = [this] { record("dragStarted"); };
        overlay.onCrossoverDragEnded = [this] { record("dragEnded"); };
    }

    void record(const juce::String& event) { events.push_back(event); }

    /// Three bands: crossovers at 250 Hz and 2500 Hz.
    void splitIntoThreeBands() { overlay.setCrossoverHz(250.0f, 2500.0f); }

    MultibandChartOverlay overlay;
    std::vector<juce::String> events;
    std::vector<float> lowMidReports;
    std::vector<float> midHighReports;
    std::vector<float> mixReports;
};

/// A point of the overlay as a float position.
inline juce::Point<float> at(int x, int y)
{
    return { static_cast<float>(x), static_cast<float>(y) };
}

} // namespace tarvesh::ui_pro::controls::overlaytest
