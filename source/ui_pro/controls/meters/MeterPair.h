#pragma once

#include "ui_pro/controls/inputs/OnOffButton.h"
#include "ui_pro/controls/meters/SmallMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tarvesh::ui_pro::controls
{

/// Two footer level rows (a channel pair such as "IN L" / "IN R"): each a row label, a SmallMeter
/// and a numeric readout ("CLIP", "CLAMP", the falling peak in dB with one decimal, or "-").
/// Each row also keeps a normalised level target with an optional text, which an owner that lets
/// the pair receive the mouse can drag (in linked mode both rows move together). As built it
/// takes no mouse clicks. Message thread only.
class MeterPair : public juce::Component, public juce::SettableTooltipClient
{
public:
    /// Labels the rows (upper first), linked mode on, targets 0.5, no AUTO buttons shown, and no
    /// mouse interception for the pair and its children.
    MeterPair(juce::String row0Label, juce::String row1Label);
    ~MeterPair() override;

    /// Feeds each row's meter a linear peak and copies the falling peaks for the readouts;
    /// always repaints.
    void setPeaks(float row0Linear, float row1Linear);
    /// Each meter's overlay level (dB) and warning; always repaints.
    void setPeakOverlaysDb(float row0Db, float row1Db, SmallMeter::PeakWarning row0Warning,
                           SmallMeter::PeakWarning row1Warning);
    /// Resets both meters' held maximum, overlay and warning.
    void resetMaxPeaks();
    /// Both meters' stored bar colour.
    void setBarColours(juce::Colour row0Colour, juce::Colour row1Colour);
    /// New row labels; when both equal the current ones nothing happens, else lays out and
    /// repaints.
    void setRowLabels(juce::String row0Label, juce::String row1Label);
    /// Targets 0..1: a non-finite first target gives 0.5, a non-finite second one takes the
    /// sanitized first; repaints only when either stored value changed.
    void setLevelTargetNormalised(float row0Target, float row1Target);
    /// Texts a tooltip shows instead of the target percentage; repaints only on a change.
    void setLevelTargetTexts(juce::String row0Text, juce::String row1Text);
    /// Whether both rows act as one target; lays out and repaints only on a change.
    void setLinkedMode(bool shouldBeLinked);
    /// Can only hide the AUTO buttons (they are never shown): the argument is ignored; when they
    /// were flagged visible the flag clears, and the pair lays out and repaints.
    void setAutoButtonsVisible(bool shouldBeVisible);

    /// The readout a row prints: "CLAMP" or "CLIP" while its meter warns, else the displayed
    /// peak with one decimal when above -47.9 dB, else "-". Rows outside 0..1 are clamped.
    juce::String getReadoutText(int row) const;
    /// The row's readout colour: red while its meter warns, else the secondary text colour.
    juce::Colour getReadoutColour(int row) const;
    /// The row's meter (clamped row), e.g. to give it a clock.
    SmallMeter& getMeter(int row);
    const SmallMeter& getMeter(int row) const;
    juce::String getRowLabelText(int row) const;
    const OnOffButton& getAutoButton(int row) const;
    float getDisplayedPeakDb(int row) const;
    float getLevelTarget(int row) const;
    const juce::String& getLevelTargetText(int row) const;
    bool isLinkedMode() const { return linkedMode; }
    bool areAutoButtonsVisible() const { return autoButtonsVisible; }

    /// The row under a point (local coordinates): each meter's bounds grown 8 px above and below;
    /// in linked mode both rows count as row 0. -1 for neither.
    int rowForPoint(juce::Point<int> point) const;
    /// The target 0..1 a point sets on a row's meter (row 0 in linked mode).
    float normalisedForPoint(juce::Point<int> point, int row) const;
    /// "<label> target: <text or percent>" for the row under the point; empty outside the rows.
    juce::String tooltipForPoint(juce::Point<int> point) const;

    void resized() override;
    /// The two readouts (labels and meters paint themselves; no background).
    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    /// A target drag starts on a row.
    std::function<void(int)> onLevelTargetGestureBegin;
    /// A drag moved a row's target (row, new normalised target).
    std::function<void(int, float)> onLevelTargetChanged;
    /// A target drag ended on a row.
    std::function<void(int)> onLevelTargetGestureEnd;

private:
    static size_t rowIndex(int row) noexcept;
    juce::Rectangle<int> rowHitBounds(int row) const;
    void dragStep(juce::Point<int> point);

    std::array<SmallMeter, 2> meters;
    std::array<juce::Label, 2> labels;
    std::array<OnOffButton, 2> autoButtons;
    std::array<float, 2> displayedPeakDb { -60.0f, -60.0f };
    std::array<float, 2> levelTargets { 0.5f, 0.5f };
    std::array<juce::String, 2> targetTexts;
    bool linkedMode = true;
    bool autoButtonsVisible = false;
    int dragRow = -1;
};

} // namespace tarvesh::ui_pro::controls
