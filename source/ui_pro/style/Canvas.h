#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// The design canvas in which the editor is laid out (1672 x 951, at least 1338 x 761).
struct Canvas
{
    int width;
    int height;
    int minWidth;
    int minHeight;
};

/// The one canvas record, writable; valid before any call. Message thread only.
Canvas& mutableCanvas();

/// The same record, read-only. Message thread.
const Canvas& canvas();

/// Stores all four sizes, each raised to at least 1 (minimums are not checked against the size).
/// Only where no other thread reads the canvas.
void setCanvasSize(int width, int height, int minWidth, int minHeight);

/// Scale that fits the canvas into the area: the smaller of the width and height ratios, never
/// below 0.01; 1.0 for an area without positive width and height. Message thread.
float scaleFor(juce::Rectangle<int> area);

/// The canvas scaled by scaleFor(area), centred in the area (offsets truncated toward zero; an
/// area smaller than the scaled canvas gives negative offsets). Message thread.
juce::Rectangle<int> fitCanvasInto(juce::Rectangle<int> area);

} // namespace tarvesh::ui_pro::style
