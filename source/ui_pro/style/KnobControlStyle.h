#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look and feel numbers of the knob control. Sizes in canvas pixels; font sizes already
/// multiplied by platformFontScale().
struct KnobControlStyle
{
    int canonicalWidth;     ///< control width (initial size and canonical bounds)
    int canonicalHeight;    ///< control height
    int horizontalPadding;  ///< left and right padding of the content
    int titleHeight;        ///< default title row height
    int valueHeight;        ///< value row height when the value sits below the knob
    int sideValueWidth;     ///< value box width when the value sits at the knob's right
    int titleToKnobSpacing; ///< default gap between title and knob
    int knobToValueSpacing; ///< default gap between knob and value
    int minKnobDiameter;
    int maxKnobDiameter;  ///< default cap on the knob diameter
    int dragPixels;       ///< vertical drag distance for the full 0..1 range
    float fineDragFactor; ///< drag multiplier while Shift is held
    float titleFontSize;  ///< knob title; also slider-style texts of other components
    float valueFontSize;  ///< value text and inline editor
    int tickCount;
    float tickLength;
    float tickWidth;
    float arcThickness;
    float arcInset;
    float startAngleRadians;
    float endAngleRadians;
    float pointerLengthRatio;
    float pointerWidth;
    float capDiameterRatio;
    float bodyShadowStrength;
    float sheenStrength;
    juce::Colour titleColour;        ///< title text
    juce::Colour valueColour;        ///< value text and inline editor text
    juce::Colour disabledTextColour; ///< title and value when disabled
    juce::Colour bodyTopColour;
    juce::Colour bodyBottomColour;
    juce::Colour rimColour;
    juce::Colour capTopColour;
    juce::Colour capBottomColour;
    juce::Colour capOutlineColour;
    juce::Colour pointerColour;
    juce::Colour pointerDisabledColour;
    juce::Colour tickColour;
    juce::Colour tickActiveColour;
    juce::Colour arcTrackColour;
    juce::Colour arcDisabledColour;
    juce::Colour valueBoxBackground;
    juce::Colour valueBoxOutline;
    juce::Colour editorBackground;
    juce::Colour editorOutline;
    juce::Colour editorHighlight;
    juce::Colour focusOutline;
};

} // namespace tarvesh::ui_pro::style
