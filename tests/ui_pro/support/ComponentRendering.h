#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvesh::ui_pro::uitest
{

/// Paints the component with its children into a new ARGB software image of its size times the
/// scale (needs no display). Message thread.
juce::Image renderComponent(juce::Component& component, float scale = 1.0f);

/// Runs the drawing into a new ARGB software image of the given size, first filled with the
/// background (transparent by default), and returns the image. Needs no display.
juce::Image renderDrawing(int width, int height, const std::function<void(juce::Graphics&)>& draw,
                          juce::Colour background = juce::Colours::transparentBlack);

/// Colour of one pixel; records a test failure and gives transparent black for a point outside
/// the image.
juce::Colour pixelAt(const juce::Image& image, int x, int y);

/// Largest difference between the two colours over the alpha, red, green and blue bytes.
int channelDistance(juce::Colour a, juce::Colour b);

/// True when no byte of the two colours differs by more than the tolerance.
bool coloursMatch(juce::Colour a, juce::Colour b, int tolerance = 0);

/// Number of pixels inside the area (clipped to the image) within the tolerance of the colour.
int countPixelsNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                    int tolerance = 0);

/// True when every pixel of the image is fully transparent (nothing was drawn on a clear image).
bool isBlank(const juce::Image& image);

/// True when both images have the same size and identical pixels.
bool imagesEqual(const juce::Image& a, const juce::Image& b);

} // namespace tarvesh::ui_pro::uitest
