#pragma once

// A gain-reduction intelligence panel that records what its callbacks report, shared by the
// gesture, menu and profile editor tests.

#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarvesh::ui_pro::intelligencetest
{

using Events = std::vector<juce::String>;

/// A panel with AUTO and the selector shown whose seven callbacks write what they saw into one
/// event list ("changed 3.0", "auto on", ...).
struct RecordingPanel
{
    RecordingPanel()
    {
        panel.setConfig({ 1, 0.0f, 12.0f, true, true, true, true });
        panel.onProfileChanged = [this](juce::String id) { events.push_back("profile " + id); };
        panel.onUserProfileSaved = [this](const GainReductionProfileSpec& p) { events.push_back("saved " + p.id); };
        panel.onUserProfileDeleted = [this](juce::String id) { events.push_back("deleted " + id); };
        panel.onTargetGestureBegin = [this] { events.push_back("begin"); };
        panel.onTargetGainReductionChanged = [this](float db)
        {
            events.push_back("changed " + juce::String(db, 1));
            changedValues.push_back(db);
        };
        panel.onTargetGestureEnd = [this] { events.push_back("end"); };
        panel.onAutoThresholdEnabledChanged = [this](bool on) { events.push_back(on ? "auto on" : "auto off"); };
    }

    /// A point on the meter at the given fraction of its width, on its middle row.
    juce::Point<float> meterAt(float fraction) const
    {
        const auto meter = panel.getMeterBounds().toFloat();
        return { meter.getX() + meter.getWidth() * fraction, meter.getCentreY() };
    }

    juce::Point<float> readoutCentre() const { return panel.getTargetReadoutBounds().toFloat().getCentre(); }
    juce::Point<float> autoCentre() const { return panel.getAutoThresholdBounds().toFloat().getCentre(); }
    juce::Point<float> selectorCentre() const { return panel.getProfileSelectorBounds().toFloat().getCentre(); }

    /// Opens the value editor with a double-click, types the text and presses the key.
    void typeTarget(uitest::SimulatedMouse& mouse, const juce::String& text, int keyCode)
    {
        mouse.doubleClick(readoutCentre());
        ASSERT_TRUE(panel.targetValueEditor.isVisible());
        uitest::typeText(panel.targetValueEditor, text);
        uitest::pressKey(panel.targetValueEditor, juce::KeyPress(keyCode));
        // Return reaches the panel through a queued message.
        uitest::pumpUntil([this] { return ! panel.targetValueEditor.isVisible(); });
    }

    GainReductionIntelligenceControl panel;
    Events events;
    std::vector<float> changedValues;
};

} // namespace tarvesh::ui_pro::intelligencetest
