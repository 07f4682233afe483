#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvesh::ui_pro::controls
{

/// The upright tag beside a crossover line of the multiband overlay: a dark 22 x 74 box with the
/// crossover frequency written upwards ("Create band" at the ends of the axis). Dragging it
/// reports where its centre line is dragged to, in the parent's coordinates; the overlay moves
/// the crossover and the tag. Message thread.
class FrequencyTag : public juce::Component
{
public:
    static constexpr int kWidth = 22;
    static constexpr int kHeight = 74;

    /// Frequency 0, left-right resize cursor, no size.
    FrequencyTag();
    ~FrequencyTag() override = default;

    FrequencyTag(const FrequencyTag&) = delete;
    FrequencyTag& operator=(const FrequencyTag&) = delete;

    /// Stores the shown frequency; repaints only when it changed. A non-finite value is ignored.
    void setFrequencyHz(float hz);
    float getFrequencyHz() const { return frequencyHz; }
    /// The text shown for the current frequency.
    juce::String getText() const { return textForFrequency(frequencyHz); }

    /// "Create band" at or below 20.5 Hz, at or above 19999.5 Hz and for a non-finite value;
    /// from 1000 Hz "N.NN kHz" below 10 kHz and "N.N kHz" above; below that whole "N Hz".
    /// Halves round away from zero. Any thread.
    static juce::String textForFrequency(float hz);

    /// Remembers where in the tag the press lies, then onDragStart.
    void mouseDown(const juce::MouseEvent& e) override;
    /// Reports the parent x the tag's centre line is dragged to through onDragToX.
    void mouseDrag(const juce::MouseEvent& e) override;
    /// onDragEnd.
    void mouseUp(const juce::MouseEvent& e) override;
    /// The outlined box and the upward text.
    void paint(juce::Graphics& g) override;

    std::function<void()> onDragStart;
    std::function<void(int)> onDragToX; ///< x of the centre line in the parent's coordinates
    std::function<void()> onDragEnd;

private:
    float frequencyHz = 0.0f;
    int pressOffsetX = 0;
};

} // namespace tarvesh::ui_pro::controls
