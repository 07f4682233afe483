#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace tarvesh::ui_pro::controls
{

/// One horizontal footer level bar over -48..+12 dB: fed linear peaks, it jumps up at once and
/// falls at 36 dB per second, marks the highest level since the last reset, and can show one
/// overlay marker, red while a peak warning is set. Display only: it takes no mouse clicks.
/// Message thread only.
class SmallMeter : public juce::Component
{
public:
    /// What the overlay marker warns of; a meter pair prints it instead of the level.
    enum class PeakWarning : std::int32_t
    {
        None = 0,
        Clip = 1,  ///< readout "CLIP"
        Clamp = 2, ///< readout "CLAMP"
    };

    /// Milliseconds on a steady clock; the ballistics read time only through this.
    using Clock = std::function<double()>;

    static constexpr float kMinDb = -48.0f;
    static constexpr float kMaxDb = 12.0f;
    /// Linear levels at or below this are silence.
    static constexpr float kSilenceLinear = 0.000001f;
    static constexpr float kFallDbPerSecond = 36.0f;
    /// Overlays and readouts show only levels above this.
    static constexpr float kVisibleAboveDb = -47.9f;
    static constexpr int kSegmentCount = 24;

    /// Everything at -48 dB, no warning, no update yet, reading juce::Time's high-resolution
    /// millisecond counter; takes no mouse clicks.
    SmallMeter();
    ~SmallMeter() override = default;

    /// 20 x log10 of the level, limited to -48..+12 dB; silence (1e-6 or less), negative levels
    /// and NaN give -48, +infinity +12.
    static float linearToDb(float linear) noexcept;

    /// Feeds one linear peak: the bar jumps up to a higher level, or falls by 36 dB per second
    /// since the previous call (none on the first) but never below the level; the held maximum
    /// only rises. NaN counts as silence. Always repaints.
    void setPeak(float linear);
    /// Overlay level (non-finite: -48; else limited to -48..+12 dB) and warning; repaints only
    /// when either changed.
    void setPeakOverlayDb(float db, PeakWarning warning);
    /// Held maximum and overlay back to -48 dB, warning None; repaints.
    void resetMaxPeak();
    /// Stores a bar colour for owners that keep one (the bar paints in its level colours);
    /// repaints only when it changed.
    void setBarColour(juce::Colour newColour);
    /// Replaces the clock (an empty one restores juce::Time's counter).
    void setClock(Clock newClock);

    float getFallingPeakDb() const { return fallingPeakDb; }
    float getOverlayDb() const { return overlayDb; }
    float getHeldMaxDb() const { return heldMaxDb; }
    PeakWarning getWarning() const { return warning; }
    juce::Colour getBarColour() const { return barColour; }

    /// Well, segmented bar with the held-maximum marker, and the overlay marker when its level is
    /// visible.
    void paint(juce::Graphics& g) override;

private:
    float fallingPeakDb = kMinDb;
    float overlayDb = kMinDb;
    float heldMaxDb = kMinDb;
    PeakWarning warning = PeakWarning::None;
    double lastUpdateMs = 0.0; ///< 0: no update yet
    juce::Colour barColour { 0xff6a7178 };
    Clock clock;
};

} // namespace tarvesh::ui_pro::controls
