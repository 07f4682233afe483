/*
 * Keeps the single design canvas record and derives from it a scale factor and a centred rectangle
 * for any area. fitCanvasInto goes through scaleFor, and both read the record at each call, so any
 * change through setCanvasSize or mutableCanvas shows from the next call.
 */
#include "ui_pro/style/Canvas.h"

#include <algorithm>

namespace tarvesh::ui_pro::style
{
namespace
{

// constinit fills the record at compile time, so canvas() is valid even during other static
// initialisation.
constinit Canvas designCanvas { 1672, 951, 1338, 761 };

constexpr float kMinimumScale = 0.01f;

} // namespace

Canvas& mutableCanvas()
{
    return designCanvas;
}

const Canvas& canvas()
{
    return designCanvas;
}

void setCanvasSize(int width, int height, int minWidth, int minHeight)
{
    designCanvas = { std::max(1, width), std::max(1, height), std::max(1, minWidth),
                     std::max(1, minHeight) };
}

float scaleFor(juce::Rectangle<int> area)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return 1.0f;

    // A canvas size written directly through mutableCanvas() may be 0; treat it as 1 like
    // setCanvasSize does, so the scale stays finite.
    const auto canvasWidth = static_cast<float>(std::max(1, canvas().width));
    const auto canvasHeight = static_cast<float>(std::max(1, canvas().height));
    const float scale = std::min(static_cast<float>(area.getWidth()) / canvasWidth,
                                  static_cast<float>(area.getHeight()) / canvasHeight);
    return std::max(scale, kMinimumScale);
}

juce::Rectangle<int> fitCanvasInto(juce::Rectangle<int> area)
{
    const float scale = scaleFor(area);
    const int width = juce::roundToInt(static_cast<float>(canvas().width) * scale);
    const int height = juce::roundToInt(static_cast<float>(canvas().height) * scale);
    // Example: the 1672 x 951 canvas in a 1000 x 951 area gives a scale of about 0.598, a size of
    // 1000 x 569 and a y offset of (951 - 569) / 2 = 191.
    return { area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2,
             width, height };
}

} // namespace tarvesh::ui_pro::style
