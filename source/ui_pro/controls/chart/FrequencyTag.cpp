#include "ui_pro/controls/chart/FrequencyTag.h"

#include "ui_pro/controls/chart/MultibandOverlayLook.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr float kTagCornerRadius = 4.0f;
constexpr float kLowestBandHz = 20.5f;
constexpr float kHighestBandHz = 19999.5f;

/// The count as "whole.fraction" with the given number of fraction digits (1 or 2).
juce::String withDecimals(long long count, int digits)
{
    const long long scale = digits == 1 ? 10 : 100;
    return juce::String(count / scale) + "." + juce::String(count % scale).paddedLeft('0', digits);
}

} // namespace

FrequencyTag::FrequencyTag()
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void FrequencyTag::setFrequencyHz(float hz)
{
    if (! std::isfinite(hz) || hz == frequencyHz)
        return;
    frequencyHz = hz;
    repaint();
}

juce::String FrequencyTag::textForFrequency(float hz)
{
    if (! (hz > kLowestBandHz) || ! (hz < kHighestBandHz))
        return "Create band";

    // Rounded as integer counts of the last shown digit, so the text never depends on how a
    // binary fraction prints.
    const double value = hz;
    if (value >= 10000.0)
        return withDecimals(std::llround(value / 100.0), 1) + " kHz";
    if (value >= 1000.0)
        return withDecimals(std::llround(value / 10.0), 2) + " kHz";
    return juce::String(std::llround(value)) + " Hz";
}

void FrequencyTag::mouseDown(const juce::MouseEvent& e)
{
    pressOffsetX = e.x;
    if (onDragStart)
        onDragStart();
}

void FrequencyTag::mouseDrag(const juce::MouseEvent& e)
{
    if (onDragToX)
        onDragToX(getX() + e.x - pressOffsetX + kWidth / 2);
}

void FrequencyTag::mouseUp(const juce::MouseEvent&)
{
    if (onDragEnd)
        onDragEnd();
}

void FrequencyTag::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto box = bounds.withSizeKeepingCentre(std::max(0.0f, bounds.getWidth() - 1.0f),
                                                  std::max(0.0f, bounds.getHeight() - 1.0f));
    g.setColour(multibandLook::kDarkFill);
    g.fillRoundedRectangle(box, kTagCornerRadius);
    g.setColour(multibandLook::kIdleInk.withAlpha(multibandLook::kOutlineAlpha));
    g.drawRoundedRectangle(box, kTagCornerRadius, 1.0f);

    // The text reads upwards: draw it in the tag's rectangle turned a quarter turn about its centre.
    const juce::Graphics::ScopedSaveState saved(g);
    const auto centre = bounds.getCentre();
    g.addTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi, centre.x, centre.y));
    const auto turned = juce::Rectangle<float>(bounds.getHeight(), bounds.getWidth()).withCentre(centre);
    g.setColour(multibandLook::kBrightInk);
    g.setFont(multibandLook::sliderTextFont());
    g.drawFittedText(getText(), turned.toNearestInt(), juce::Justification::centred, 1);
}

} // namespace tarvesh::ui_pro::controls
