#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace tarvesh::ui_pro::controls
{

/// A labelled on/off toggle ("ON"/"OFF", a fixed override text or a headphones glyph) in one of
/// three fill styles. Clicking toggles the state, then runs onClick. Message thread.
class OnOffButton : public juce::Button
{
public:
    /// How the face is filled.
    enum class FillStyle : std::int32_t
    {
        Standard = 0, ///< premium face with a text label; also any value other than 1 and 2
        Plate = 1,    ///< dark plate, label in the accent when on
        Filled = 2,   ///< premium face with a solid accent pill when on, no label
    };

    /// What the label shows.
    enum class Glyph : std::int32_t
    {
        Text = 0,
        Headphones = 1,
    };

    /// Named "OnOff"; pointing-hand cursor; clicks toggle the state.
    explicit OnOffButton(juce::Colour accent);
    ~OnOffButton() override = default;

    /// Stores the accent; repaints only when it changed.
    void setAccentColour(juce::Colour newAccent);
    /// A fixed label for both states (empty restores "ON"/"OFF"); repaints only when it changed.
    void setTextOverride(juce::String newText);
    /// Stores the fill style; repaints only when it changed.
    void setFillStyle(FillStyle newStyle);
    /// Stores the glyph; repaints only when it changed.
    void setGlyph(Glyph newGlyph);

    /// Paints the face of the current fill style from the toggle state.
    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Colour accentColour;
    juce::String textOverride;
    FillStyle fillStyle = FillStyle::Standard;
    Glyph glyph = Glyph::Text;

private:
    void paintPlate(juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool highlighted, bool down);
    void paintStandard(juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool highlighted, bool down);
    void paintFilled(juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool highlighted, bool down);
    juce::String labelText(bool on) const;
};

} // namespace tarvesh::ui_pro::controls
