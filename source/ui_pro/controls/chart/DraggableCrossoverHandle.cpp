/*
 * Draws one crossover frequency as a vertical line on a logarithmic axis that spans the
 * component's width, and lets the mouse drag it. setConfig repairs the axis and clamp range, and
 * clampHz pins each new frequency into the overlap of the two before storeFrequency keeps it and
 * repaints. The static mappings convert between Hz and 0..1, and the pixel helpers scale that by
 * width - 1. Setters stay silent; the mouse handlers and triggerDragToHz fire the start, change
 * and end callbacks.
 */
#include "ui_pro/controls/chart/DraggableCrossoverHandle.h"

#include "ui_pro/controls/chart/MultibandOverlayLook.h"
#include "ui_pro/style/StyleSheet.h"

#include <cmath>
#include <limits>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr float kLowMidDefaultHz = 250.0f;
constexpr float kMidHighDefaultHz = 2500.0f;
constexpr float kFallbackMinHz = 20.0f;
constexpr float kFallbackSpan = 1000.0f; // a repaired maximum lies three decades above the minimum
// Six pixels each side give a 12 px band, the same size as kGripSize, so the grip painted from x -
// 6 covers exactly the band a press must hit.
constexpr int kHitHalfWidth = 6;
constexpr float kGripSize = 12.0f;
const juce::Colour kIdleLineColour { 0xff9ba1a8 };

/// True for a usable logarithmic axis: finite, positive and rising.
bool isUsableAxis(float minHz, float maxHz)
{
    // min < max keeps log(max / min) above zero, so the mappings never divide by zero; a NaN bound
    // fails the comparisons and is rejected too.
    return std::isfinite(minHz) && std::isfinite(maxHz) && minHz > 0.0f && minHz < maxHz;
}

/// The value pinned into lo..hi (lo <= hi); NaN gives lo.
float pinInto(float value, float lo, float hi)
{
    // A negated comparison, so NaN, for which every comparison is false, lands on lo: pinInto(NaN,
    // 20, 20000) gives 20, pinInto(30000, 20, 20000) gives 20000.
    if (! (value > lo))
        return lo;
    return value < hi ? value : hi;
}

} // namespace

DraggableCrossoverHandle::DraggableCrossoverHandle()
{
    setSize(12, 200);
}

void DraggableCrossoverHandle::setRole(Role newRole)
{
    if (newRole == role)
        return;
    role = newRole;
    // The default passes through the current clamp range: with a clamp of 500..20000, LowMid lands
    // on 500 rather than 250.
    frequencyHz = clampHz(role == Role::LowMid ? kLowMidDefaultHz : kMidHighDefaultHz);
    repaint();
}

void DraggableCrossoverHandle::setConfig(Config newConfig)
{
    // Example: a minimum of -5 becomes 20 Hz, then a NaN maximum becomes 20000 Hz; a minimum of
    // 1e37 would widen past the float range, so the maximum becomes the largest float.
    if (! (std::isfinite(newConfig.minHz) && newConfig.minHz > 0.0f))
        newConfig.minHz = kFallbackMinHz;
    if (! (std::isfinite(newConfig.maxHz) && newConfig.maxHz > newConfig.minHz))
    {
        // Three decades up, but never past the largest float: the stored config stays finite
        // (a minimum that large leaves an empty axis, which the mappings read as degenerate).
        const float widened = kFallbackSpan * newConfig.minHz;
        newConfig.maxHz = std::isfinite(widened) ? widened : std::numeric_limits<float>::max();
    }

    // A finite bound is pinned into the repaired axis and a non-finite one falls back to that axis
    // end: clampMinHz 5 on 20..20000 becomes 20.
    const auto clampBound = [&newConfig](float bound, float fallback)
    { return std::isfinite(bound) ? pinInto(bound, newConfig.minHz, newConfig.maxHz) : fallback; };
    newConfig.clampMinHz = clampBound(newConfig.clampMinHz, newConfig.minHz);
    newConfig.clampMaxHz = clampBound(newConfig.clampMaxHz, newConfig.maxHz);
    if (newConfig.clampMinHz > newConfig.clampMaxHz)
        std::swap(newConfig.clampMinHz, newConfig.clampMaxHz);

    config = newConfig;
    frequencyHz = clampHz(frequencyHz);
    repaint();
}

void DraggableCrossoverHandle::setFrequencyHz(float hz)
{
    if (std::isfinite(hz))
        storeFrequency(clampHz(hz));
}

void DraggableCrossoverHandle::setClampRange(float lowHz, float highHz)
{
    if (! std::isfinite(lowHz) || ! std::isfinite(highHz))
        return;

    const float axisLow = std::min(config.minHz, config.maxHz);
    const float axisHigh = std::max(config.minHz, config.maxHz);
    float low = pinInto(lowHz, axisLow, axisHigh);
    float high = pinInto(highHz, axisLow, axisHigh);
    if (low > high)
        std::swap(low, high);
    if (low == config.clampMinHz && high == config.clampMaxHz)
        return;

    config.clampMinHz = low;
    config.clampMaxHz = high;
    storeFrequency(clampHz(frequencyHz));
}

float DraggableCrossoverHandle::triggerDragToHz(float hz)
{
    if (! std::isfinite(hz))
        return frequencyHz;

    // Unlike a mouse drag this never sets dragging, so paint keeps the idle look; the change
    // callback fires only when the clamped value differs from the stored one.
    if (onDragStarted)
        onDragStarted();
    const float clamped = clampHz(hz);
    if (storeFrequency(clamped) && onFrequencyChanged)
        onFrequencyChanged(clamped);
    if (onDragEnded)
        onDragEnded();
    return clamped;
}

float DraggableCrossoverHandle::clampHz(float hz) const
{
    // The allowed range is the overlap of axis and clamp range: axis 20..20000 with clamp
    // 500..1000 pins 2000 to 1000. An empty overlap yields its lower end.
    const float lo = std::max(config.minHz, config.clampMinHz);
    const float hi = std::min(config.maxHz, config.clampMaxHz);
    if (lo > hi || ! std::isfinite(hz))
        return lo;
    return pinInto(hz, lo, hi);
}

float DraggableCrossoverHandle::hzToNormalisedX(float hz, float minHz, float maxHz)
{
    if (! isUsableAxis(minHz, maxHz))
        return 0.0f;
    // Example on 20..20000: 632.46 Hz gives log(31.62) / log(1000) = 0.5, the middle of the axis.
    const double f = std::isfinite(hz) ? pinInto(hz, minHz, maxHz) : minHz;
    // Ratios in double: a float ratio of two extreme but valid bounds could overflow.
    const double position = std::log(f / minHz) / std::log(static_cast<double>(maxHz) / minHz);
    return static_cast<float>(position);
}

float DraggableCrossoverHandle::normalisedXToHz(float normalisedX, float minHz, float maxHz)
{
    if (! isUsableAxis(minHz, maxHz))
        return std::isfinite(minHz) ? minHz : 0.0f;
    const double position = std::isfinite(normalisedX) ? pinInto(normalisedX, 0.0f, 1.0f) : 0.0f;
    // Position 0.5 on 20..20000 gives 20 x exp(ln(1000) x 0.5) = 632.46 Hz; the final pin absorbs
    // rounding of exp just past the ends.
    const double hz = minHz * std::exp(std::log(static_cast<double>(maxHz) / minHz) * position);
    return pinInto(static_cast<float>(hz), minHz, maxHz);
}

int DraggableCrossoverHandle::getHandleXForFrequency(float hz) const
{
    // Width - 1 puts the maximum on the last column: at width 400, 20000 Hz maps to column 399 and
    // 632.46 Hz to round(199.5) = 200.
    const double span = static_cast<double>(getWidth()) - 1.0;
    return static_cast<int>(std::round(span * hzToNormalisedX(hz, config.minHz, config.maxHz)));
}

int DraggableCrossoverHandle::getHandleX() const
{
    return getHandleXForFrequency(frequencyHz);
}

juce::Rectangle<int> DraggableCrossoverHandle::getHandleHitBounds() const
{
    return { getHandleX() - kHitHalfWidth, 0, 2 * kHitHalfWidth, getHeight() };
}

juce::Rectangle<int> DraggableCrossoverHandle::getHandleVisibleBounds() const
{
    return { getHandleX() - 1, 0, 2, getHeight() };
}

float DraggableCrossoverHandle::xToHzInternal(int x) const
{
    // The same width - 1 span as getHandleXForFrequency, kept at least 1 so a width of 0 or 1 does
    // not divide by zero; columns beyond the edges pin to the axis ends.
    const float position = static_cast<float>(x) / static_cast<float>(std::max(1, getWidth() - 1));
    return normalisedXToHz(position, config.minHz, config.maxHz);
}

bool DraggableCrossoverHandle::storeFrequency(float hz)
{
    if (hz == frequencyHz)
        return false;
    frequencyHz = hz;
    repaint();
    return true;
}

void DraggableCrossoverHandle::mouseDown(const juce::MouseEvent& e)
{
    // A press outside the band leaves dragging false, so the following mouseDrag and mouseUp do
    // nothing.
    if (! getHandleHitBounds().contains(e.getPosition()))
        return;
    dragging = true;
    repaint();
    if (onDragStarted)
        onDragStarted();
}

void DraggableCrossoverHandle::mouseDrag(const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const float hz = clampHz(xToHzInternal(e.x));
    if (storeFrequency(hz) && onFrequencyChanged)
        onFrequencyChanged(hz);
}

void DraggableCrossoverHandle::mouseUp(const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    repaint();
    if (onDragEnded)
        onDragEnded();
}

void DraggableCrossoverHandle::paint(juce::Graphics& g)
{
    const auto& colours = style::colors();
    const auto line = getHandleVisibleBounds().toFloat();
    if (dragging)
    {
        g.setColour(colours.accent);
        g.fillRect(line);
    }
    else
    {
        g.setColour(kIdleLineColour);
        multibandLook::drawDashedGuideLine(
            g, { line.getCentreX(), line.getY(), line.getCentreX(), line.getBottom() }, 2.0f);
    }

    g.setColour(dragging ? colours.accent : colours.borderStrong);
    g.fillRoundedRectangle(static_cast<float>(getHandleX() - kHitHalfWidth), 0.0f, kGripSize, kGripSize, 2.0f);
}

juce::MouseCursor DraggableCrossoverHandle::getMouseCursor()
{
    if (dragging || getHandleHitBounds().contains(getMouseXYRelative()))
        return juce::MouseCursor::LeftRightResizeCursor;
    return juce::MouseCursor::NormalCursor;
}

} // namespace tarvesh::ui_pro::controls
