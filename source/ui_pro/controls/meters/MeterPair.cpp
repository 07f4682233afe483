/*
 * A two-row meter strip. Each row has a label, a SmallMeter, a readout to its right and a hidden
 * AUTO toggle. setPeaks feeds the meters and caches each meter's falling peak in dB for the
 * readout text. Each row also holds a normalised level target, optionally with display text. A
 * press on a row's widened hit area starts a drag that sets that target from the x position and
 * reports the begin, change and end of the gesture through the owner callbacks. In linked mode
 * both rows act as one row 0, driven by the first meter. Those callbacks may delete the pair, so
 * the work after each one is guarded.
 */
#include "ui_pro/controls/meters/MeterPair.h"

#include "ui_pro/controls/OwnerCallbacks.h"
#include "ui_pro/controls/PairHitTest.h"
#include "ui_pro/controls/ReadoutFormatting.h"
#include "ui_pro/style/AccentColours.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PlatformScale.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr float kRowLabelFontHeight = 10.0f;
constexpr float kReadoutFontHeight = 9.5f;
const juce::Colour kWarningColour { 0xffff5451 };
// With a reach of 8, a 10-pixel meter has a hit area 26 pixels high.
constexpr int kTargetHitReach = 8; // how far above and below a meter a target drag may start

float sanitizedTarget(float target, float fallback)
{
    // Finite targets are clamped to 0..1, and NaN or infinite targets take the fallback.
    return std::isfinite(target) ? std::clamp(target, 0.0f, 1.0f) : fallback;
}

} // namespace

MeterPair::MeterPair(juce::String row0Label, juce::String row1Label)
    : autoButtons { { OnOffButton(style::accentColor(style::AccentColorRole::Primary)),
                      OnOffButton(style::accentColor(style::AccentColorRole::Primary)) } }
{
    const juce::String texts[] = { std::move(row0Label), std::move(row1Label) };
    for (size_t i = 0; i < 2; ++i)
    {
        auto& label = labels[i];
        label.setText(texts[i], juce::dontSendNotification);
        label.setFont(style::makeFont(kRowLabelFontHeight * style::platformFontScale(), juce::Font::bold));
        label.setColour(juce::Label::textColourId, style::colors().textPrimary);
        label.setJustificationType(juce::Justification::centredLeft);
        label.setBorderSize({ 0, 0, 0, 0 });
        label.setInterceptsMouseClicks(false, false);

        autoButtons[i].setClickingTogglesState(true);
        // The AUTO text replaces ON and OFF in both states.
        autoButtons[i].setTextOverride("AUTO");

        addAndMakeVisible(meters[i]);
        addAndMakeVisible(label);
        addChildComponent(autoButtons[i]); // never shown: see setAutoButtonsVisible
    }
    setInterceptsMouseClicks(false, false);
}

MeterPair::~MeterPair() = default;

size_t MeterPair::rowIndex(int row) noexcept
{
    // Any row at or below 0 maps to 0 and every other row to 1. For example, -1 gives 0 and 5
    // gives 1, so the row getters never index out of range.
    return row <= 0 ? 0u : 1u;
}

void MeterPair::setPeaks(float row0Linear, float row1Linear)
{
    meters[0].setPeak(row0Linear);
    meters[1].setPeak(row1Linear);
    for (size_t i = 0; i < 2; ++i)
        displayedPeakDb[i] = meters[i].getFallingPeakDb();
    repaint();
}

void MeterPair::setPeakOverlaysDb(float row0Db, float row1Db, SmallMeter::PeakWarning row0Warning,
                                  SmallMeter::PeakWarning row1Warning)
{
    meters[0].setPeakOverlayDb(row0Db, row0Warning);
    meters[1].setPeakOverlayDb(row1Db, row1Warning);
    repaint();
}

void MeterPair::resetMaxPeaks()
{
    for (auto& meter : meters)
        meter.resetMaxPeak();
}

void MeterPair::setBarColours(juce::Colour row0Colour, juce::Colour row1Colour)
{
    meters[0].setBarColour(row0Colour);
    meters[1].setBarColour(row1Colour);
}

void MeterPair::setRowLabels(juce::String row0Label, juce::String row1Label)
{
    if (row0Label == labels[0].getText() && row1Label == labels[1].getText())
        return;
    labels[0].setText(row0Label, juce::dontSendNotification);
    labels[1].setText(row1Label, juce::dontSendNotification);
    resized();
    repaint();
}

void MeterPair::setLevelTargetNormalised(float row0Target, float row1Target)
{
    const float first = sanitizedTarget(row0Target, 0.5f);
    // Row 0 falls back to 0.5, and row 1 falls back to row 0's cleaned value. For example, (NaN,
    // inf) gives (0.5, 0.5) and (1.4, NaN) gives (1, 1).
    const std::array<float, 2> targets { first, sanitizedTarget(row1Target, first) };
    if (targets == levelTargets)
        return;
    levelTargets = targets;
    repaint();
}

void MeterPair::setLevelTargetTexts(juce::String row0Text, juce::String row1Text)
{
    if (row0Text == targetTexts[0] && row1Text == targetTexts[1])
        return;
    targetTexts = { std::move(row0Text), std::move(row1Text) };
    repaint();
}

void MeterPair::setLinkedMode(bool shouldBeLinked)
{
    if (shouldBeLinked == linkedMode)
        return;
    linkedMode = shouldBeLinked;
    // resized re-evaluates the AUTO buttons, and row 1's button depends on linkedMode.
    resized();
    repaint();
}

void MeterPair::setAutoButtonsVisible(bool)
{
    if (! autoButtonsVisible)
        return;
    autoButtonsVisible = false;
    resized();
    repaint();
}

juce::String MeterPair::getReadoutText(int row) const
{
    const auto i = rowIndex(row);
    // A clamp or clip warning replaces the number in the readout.
    switch (meters[i].getWarning())
    {
    case SmallMeter::PeakWarning::Clamp:
        return "CLAMP";
    case SmallMeter::PeakWarning::Clip:
        return "CLIP";
    case SmallMeter::PeakWarning::None:
        break;
    }
    // Peaks at or below SmallMeter::kVisibleAboveDb read as "-".
    if (displayedPeakDb[i] > SmallMeter::kVisibleAboveDb)
        return withOneDecimal(displayedPeakDb[i]);
    return "-";
}

juce::Colour MeterPair::getReadoutColour(int row) const
{
    const auto warning = meters[rowIndex(row)].getWarning();
    const bool warns = warning == SmallMeter::PeakWarning::Clip || warning == SmallMeter::PeakWarning::Clamp;
    return warns ? kWarningColour : style::colors().textSecondary;
}

SmallMeter& MeterPair::getMeter(int row)
{
    return meters[rowIndex(row)];
}

const SmallMeter& MeterPair::getMeter(int row) const
{
    return meters[rowIndex(row)];
}

juce::String MeterPair::getRowLabelText(int row) const
{
    return labels[rowIndex(row)].getText();
}

const OnOffButton& MeterPair::getAutoButton(int row) const
{
    return autoButtons[rowIndex(row)];
}

float MeterPair::getDisplayedPeakDb(int row) const
{
    return displayedPeakDb[rowIndex(row)];
}

float MeterPair::getLevelTarget(int row) const
{
    return levelTargets[rowIndex(row)];
}

const juce::String& MeterPair::getLevelTargetText(int row) const
{
    return targetTexts[rowIndex(row)];
}

juce::Rectangle<int> MeterPair::rowHitBounds(int row) const
{
    // The meter's bounds are widened by the reach above and below. Example: a meter at y 20, 10
    // high, gives y 12, 26 high.
    const auto meter = meters[rowIndex(row)].getBounds();
    return { meter.getX(), meter.getY() - kTargetHitReach, std::max(0, meter.getWidth()),
             std::max(0, meter.getHeight() + 2 * kTargetHitReach) };
}

int MeterPair::rowForPoint(juce::Point<int> point) const
{
    const auto row0 = rowHitBounds(0);
    const auto row1 = rowHitBounds(1);
    if (! linkedMode)
        return hitTestPair(point, row0, 0, row1, 1, -1);

    // In linked mode, any point inside the union of the non-empty row areas counts as row 0.
    const auto linked = row0.isEmpty() ? row1 : (row1.isEmpty() ? row0 : row0.getUnion(row1));
    return linked.contains(point) ? 0 : -1;
}

float MeterPair::normalisedForPoint(juce::Point<int> point, int row) const
{
    // In linked mode, positions map onto row 0's meter, whichever row is asked for.
    const auto meter = meters[linkedMode ? 0u : rowIndex(row)].getBounds();
    // Widths of 0 or 1 would divide by zero or a negative number, so they give 0.
    if (meter.getWidth() <= 1)
        return 0.0f;
    // Example: a meter at x 46, 101 wide, maps a point at x 96 to 50 / 100 = 0.5. Points beyond
    // either end are clamped.
    const float position =
        static_cast<float>(point.x - meter.getX()) / static_cast<float>(meter.getWidth() - 1);
    return std::clamp(position, 0.0f, 1.0f);
}

juce::String MeterPair::tooltipForPoint(juce::Point<int> point) const
{
    const int hit = rowForPoint(point);
    if (hit < 0)
        return {};
    const auto i = linkedMode ? 0u : rowIndex(hit);
    // A non-empty target text wins; otherwise the target is shown as a percentage, with 0.5 giving
    // 50 followed by "%".
    const auto value =
        targetTexts[i].isNotEmpty() ? targetTexts[i] : withOneDecimal(levelTargets[i] * 100.0f) + "%";
    return labels[i].getText() + " target: " + value;
}

void MeterPair::resized()
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX();
    const int y = bounds.getY();
    // Example: a 200 x 44 pair gives an inner width of 192 and rows 20 high. The meters are 104 x
    // 10, 5 pixels below each row top, with the rows starting at y+2 and y+22.
    const int innerWidth = std::max(0, bounds.getWidth() - 8);
    const int rowHeight = std::max(0, (std::max(0, bounds.getHeight()) - 4) / 2);
    // The 88 pixels taken off leave room for the label and the gap at the left and for the readout
    // at the right.
    const int meterWidth = std::max(1, innerWidth - 88);
    const int meterHeight = std::max(1, rowHeight / 2);
    const int meterOffset = rowHeight / 4;

    for (size_t i = 0; i < 2; ++i)
    {
        const int rowTop = y + 2 + static_cast<int>(i) * rowHeight;
        labels[i].setBounds(x + 4, rowTop, 36, rowHeight);
        meters[i].setBounds(x + 46, rowTop + meterOffset, meterWidth, meterHeight);
    }
    autoButtons[0].setVisible(autoButtonsVisible);
    // When linked, row 1's button is hidden, since row 0 stands for both rows.
    autoButtons[1].setVisible(autoButtonsVisible && ! linkedMode);
}

void MeterPair::paint(juce::Graphics& g)
{
    g.setFont(style::makeFont(kReadoutFontHeight * style::platformFontScale()));
    for (int row = 0; row < 2; ++row)
    {
        const auto meter = meters[rowIndex(row)].getBounds();
        g.setColour(getReadoutColour(row));
        // The readout box starts 6 pixels right of the meter and extends 4 pixels above and below
        // it.
        g.drawText(getReadoutText(row),
                   juce::Rectangle<int>(meter.getRight() + 6, meter.getY() - 4, 40, meter.getHeight() + 8),
                   juce::Justification::centredLeft, true);
    }
}

void MeterPair::mouseMove(const juce::MouseEvent& event)
{
    setTooltip(tooltipForPoint(event.getPosition()));
}

void MeterPair::mouseExit(const juce::MouseEvent&)
{
    setTooltip({});
}

void MeterPair::mouseDown(const juce::MouseEvent& event)
{
    const int row = rowForPoint(event.getPosition());
    if (row < 0)
        return;
    // dragRow is set before the begin callback. The first dragStep then moves the target to the
    // press point at once, without waiting for a drag.
    dragRow = row;
    const SafePointer<MeterPair> self(this);
    callOwner(onLevelTargetGestureBegin, row);
    if (self != nullptr) // the callback may have deleted this pair
        dragStep(event.getPosition());
}

void MeterPair::mouseDrag(const juce::MouseEvent& event)
{
    if (dragRow >= 0)
        dragStep(event.getPosition());
}

void MeterPair::mouseUp(const juce::MouseEvent& event)
{
    // dragRow is cleared before the end callback, so a re-entrant event during that callback sees
    // no drag in progress.
    const int row = std::exchange(dragRow, -1);
    const SafePointer<MeterPair> self(this);
    if (row >= 0)
        callOwner(onLevelTargetGestureEnd, row);
    if (self != nullptr)
        setTooltip(tooltipForPoint(event.getPosition()));
}

void MeterPair::dragStep(juce::Point<int> point)
{
    const int row = dragRow;
    const float target = normalisedForPoint(point, row);
    // Outside linked mode only the dragged row moves, and the other row's target is passed back
    // unchanged.
    if (linkedMode)
        setLevelTargetNormalised(target, target);
    else if (row == 1)
        setLevelTargetNormalised(levelTargets[0], target);
    else
        setLevelTargetNormalised(target, levelTargets[1]);

    const SafePointer<MeterPair> self(this);
    // The owner receives the clamped target from normalisedForPoint, which is the same value just
    // stored.
    callOwner(onLevelTargetChanged, row, target);
    if (self != nullptr)
        setTooltip(tooltipForPoint(point));
}

} // namespace tarvesh::ui_pro::controls
