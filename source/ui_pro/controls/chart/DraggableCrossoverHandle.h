#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace tarvesh::ui_pro::controls
{

/// One crossover frequency drawn as a vertical line on a logarithmic frequency axis that spans
/// the handle's own width, with a grip at the top; pressing within 6 px of the line drags it.
/// The owner keeps partners apart through the clamp range. Setters never fire callbacks or end a
/// drag; only the mouse and triggerDragToHz do. Message thread.
class DraggableCrossoverHandle : public juce::Component
{
public:
    /// Which crossover the handle stands for; it picks the default frequency.
    enum class Role : std::int32_t
    {
        LowMid = 0,  ///< 250 Hz
        MidHigh = 1, ///< 2500 Hz (also any other value)
    };

    /// The axis and the range the frequency may take, in Hz.
    struct Config
    {
        float minHz = 20.0f;        ///< frequency at the left edge
        float maxHz = 20000.0f;     ///< frequency at the right edge
        float clampMinHz = 20.0f;   ///< lowest frequency the handle may take
        float clampMaxHz = 20000.0f; ///< highest frequency the handle may take
    };

    /// Role LowMid at 250 Hz, the default config, 12 x 200 pixels.
    DraggableCrossoverHandle();
    ~DraggableCrossoverHandle() override = default;

    DraggableCrossoverHandle(const DraggableCrossoverHandle&) = delete;
    DraggableCrossoverHandle& operator=(const DraggableCrossoverHandle&) = delete;

    /// A new role moves the frequency to the role's default (clamped) and repaints.
    void setRole(Role newRole);
    /// Repairs and stores the config, clamps the frequency and repaints.
    void setConfig(Config newConfig);
    /// Clamps and stores the frequency; repaints when it changed. A non-finite value is ignored.
    void setFrequencyHz(float hz);
    /// Stores the clamp range, limited to the axis and put in order, and clamps the frequency;
    /// repaints only when the frequency moved. A non-finite bound leaves everything as it is.
    void setClampRange(float lowHz, float highHz);
    /// A whole drag in one call: onDragStarted, the clamped frequency when it changed (stored,
    /// repainted, onFrequencyChanged), onDragEnded. Returns the clamped frequency. A non-finite
    /// value fires nothing and returns the current frequency.
    float triggerDragToHz(float hz);

    /// The frequency pinned into the clamp range (which the axis limits further); a non-finite
    /// frequency gives the lowest allowed one.
    float clampHz(float hz) const;

    /// Position of the frequency on the logarithmic axis min..max, 0..1. A non-finite frequency
    /// reads as the lower end; a non-positive, inverted, empty or non-finite range gives 0. Any thread.
    static float hzToNormalisedX(float hz, float minHz, float maxHz);
    /// The frequency at the position 0..1 of the logarithmic axis min..max (a non-finite position
    /// reads as the lower end). A non-positive, inverted or empty range gives min, and 0 when min
    /// itself is not finite. Any thread.
    static float normalisedXToHz(float normalisedX, float minHz, float maxHz);

    /// The pixel column of the frequency: (width - 1) x its axis position, halves away from zero.
    int getHandleXForFrequency(float hz) const;
    /// The pixel column of the current frequency.
    int getHandleX() const;
    /// The 12 px band a press must hit: (x - 6, 0, 12, height).
    juce::Rectangle<int> getHandleHitBounds() const;
    /// The 2 px line: (x - 1, 0, 2, height).
    juce::Rectangle<int> getHandleVisibleBounds() const;
    /// The frequency on the axis at a local pixel column (not clamped).
    float xToHzInternal(int x) const;

    Role getRole() const { return role; }
    const Config& getConfig() const { return config; }
    float getFrequencyHz() const { return frequencyHz; }
    bool isDragging() const { return dragging; }

    /// Starts a drag when the press lies in the hit band.
    void mouseDown(const juce::MouseEvent& e) override;
    /// While dragging, follows the pointer's column, clamped; reports a changed frequency.
    void mouseDrag(const juce::MouseEvent& e) override;
    /// Ends a drag.
    void mouseUp(const juce::MouseEvent& e) override;
    /// The dashed line (solid accent while dragging) and the grip.
    void paint(juce::Graphics& g) override;
    /// Left-right resize over the hit band and while dragging, else the normal cursor.
    juce::MouseCursor getMouseCursor() override;

    std::function<void()> onDragStarted;
    std::function<void(float)> onFrequencyChanged; ///< Hz
    std::function<void()> onDragEnded;

private:
    /// Stores a changed frequency and repaints; returns whether it changed.
    bool storeFrequency(float hz);

    Role role = Role::LowMid;
    Config config;
    float frequencyHz = 250.0f;
    bool dragging = false;
};

} // namespace tarvesh::ui_pro::controls
