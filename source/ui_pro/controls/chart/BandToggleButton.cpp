/*
 * Stores a band toggle's text and on state, repaints only on a real change, and paints the shared
 * overlay face filled while on.
 */
#include "ui_pro/controls/chart/BandToggleButton.h"

#include "ui_pro/controls/RepaintOnChange.h"

#include <utility>

namespace tarvesh::ui_pro::controls
{

void BandToggleButton::setText(juce::String newText)
{
    assignAndRepaintIfChanged(*this, text, std::move(newText));
}

void BandToggleButton::setOn(bool shouldBeOn)
{
    assignAndRepaintIfChanged(*this, on, shouldBeOn);
}

void BandToggleButton::paint(juce::Graphics& g)
{
    paintFace(g, on, text);
}

} // namespace tarvesh::ui_pro::controls
