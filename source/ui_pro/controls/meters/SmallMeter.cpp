/*
 * Implements the footer level bar: each setPeak reads the injectable clock, lets the falling peak
 * decay by elapsed time, raises the held maximum, and repaints. paint draws a well slightly larger
 * than the component, the 24-segment bar through SegmentedMeterRenderer with the held maximum as
 * its peak marker, then the overlay marker when its level is visible. All dB values are kept
 * inside kMinDb..kMaxDb, so the bar mapping always gets finite inputs.
 */
#include "ui_pro/controls/meters/SmallMeter.h"

#include "ui_pro/controls/meters/SegmentedMeterRenderer.h"
#include "ui_pro/style/MaterialPainters.h"
#include "ui_pro/style/PaintGuards.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

// Milliseconds from the high-resolution counter; setClock falls back to this when handed an empty
// function.
SmallMeter::Clock defaultClock()
{
    return [] { return juce::Time::getMillisecondCounterHiRes(); };
}

// Built anew on each paint; the gloss strip here is what sets these bars apart from the style's
// defaults.
SegmentedMeterStyle barStyle()
{
    SegmentedMeterStyle look;
    look.palette = SegmentedMeterStyle::Palette::Level;
    look.unlitColour = juce::Colour(0xff151b21);
    look.backgroundColour = juce::Colour(0xff070b0f);
    look.outlineColour = juce::Colour(0xff1e252c);
    look.peakColour = juce::Colours::white.withAlpha(0.88f);
    look.litAlpha = 0.9f;
    look.glossAlpha = 0.1f;
    look.drawBackground = false;
    look.drawOutline = false;
    return look;
}

// Maps the meter's dB range onto the bar, e.g. -18 dB to 0.5 and +12 dB to 1.
float toBar(float db)
{
    return SegmentedMeterRenderer::dbToNormalised(db, SmallMeter::kMinDb, SmallMeter::kMaxDb);
}

} // namespace

SmallMeter::SmallMeter() : clock(defaultClock())
{
    setInterceptsMouseClicks(false, false);
}

float SmallMeter::linearToDb(float linear) noexcept
{
    if (! (linear > kSilenceLinear)) // NaN too
        return kMinDb;
    // Example: 0.5 gives about -6.02 dB; 10 gives +20 dB, which is clamped to +12.
    return std::clamp(20.0f * std::log10(linear), kMinDb, kMaxDb);
}

void SmallMeter::setPeak(float linear)
{
    const double now = clock();
    float fallDb = 0.0f;
    // lastUpdateMs stays 0 until the first call, so the first peak applies no fall.
    if (lastUpdateMs > 0.0)
    {
        const auto elapsedSeconds = static_cast<float>((now - lastUpdateMs) / 1000.0);
        // A clock that stands still or runs back (or a NaN) must not lift the bar.
        fallDb = elapsedSeconds > 0.0f ? elapsedSeconds * kFallDbPerSecond : 0.0f;
    }
    lastUpdateMs = now;

    const float db = linearToDb(linear);
    // Example: falling peak -10 dB, 100 ms since the last call and a new level of -20 dB give
    // max(-10 - 3.6, -20) = -13.6; a new level of -5 dB jumps straight to -5.
    fallingPeakDb = db > fallingPeakDb ? db : std::max(fallingPeakDb - fallDb, db);
    // The held maximum only goes back down through resetMaxPeak.
    heldMaxDb = std::max(db, heldMaxDb);
    repaint();
}

void SmallMeter::setPeakOverlayDb(float db, PeakWarning newWarning)
{
    const float sanitized = std::isfinite(db) ? std::clamp(db, kMinDb, kMaxDb) : kMinDb;
    if (sanitized == overlayDb && newWarning == warning)
        return;
    overlayDb = sanitized;
    warning = newWarning;
    repaint();
}

void SmallMeter::resetMaxPeak()
{
    heldMaxDb = kMinDb;
    overlayDb = kMinDb;
    warning = PeakWarning::None;
    repaint();
}

void SmallMeter::setBarColour(juce::Colour newColour)
{
    if (newColour == barColour)
        return;
    barColour = newColour;
    repaint();
}

void SmallMeter::setClock(Clock newClock)
{
    clock = newClock ? std::move(newClock) : defaultClock();
}

void SmallMeter::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    // The well is grown 1.5 px on every side; sizes are clamped at zero for tiny bounds.
    style::drawMeterWell(g,
                         style::withSizesClampedAtZero(static_cast<float>(bounds.getX()) - 1.5f,
                                                       static_cast<float>(bounds.getY()) - 1.5f,
                                                       static_cast<float>(bounds.getWidth()) + 3.0f,
                                                       static_cast<float>(bounds.getHeight()) + 3.0f),
                         2.0f);

    SegmentedMeterRenderer::paintHorizontal(g, bounds, toBar(fallingPeakDb), kSegmentCount, toBar(heldMaxDb),
                                            barStyle());

    // Overlays at or below -47.9 dB, including the clamped -48 floor, draw nothing.
    if (! (overlayDb > kVisibleAboveDb))
        return;
    // The marker's dark halo and bar reach 2 px past the top and bottom; the meter clips them.
    const int markerX = SegmentedMeterRenderer::horizontalMarkerX(bounds, toBar(overlayDb));
    const int top = bounds.getY() - 2;
    const int height = std::max(0, bounds.getHeight() + 4);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    // A 4 px dark band starting one pixel left of the 2 px marker gives it a 1 px halo on each
    // side.
    g.fillRect(markerX - 1, top, 4, height);
    g.setColour(warning != PeakWarning::None ? juce::Colour(0xffff5451).withAlpha(0.98f)
                                             : juce::Colours::white.withAlpha(0.88f));
    g.fillRect(markerX, top, 2, height);
}

} // namespace tarvesh::ui_pro::controls
