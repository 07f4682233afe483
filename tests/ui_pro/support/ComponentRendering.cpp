/*
 * Makes test images and reads them back. Both renderers start from a cleared ARGB software image,
 * so zero alpha means nothing was drawn; isBlank and the alpha checks in the tests rely on this.
 * pixelAt turns an out-of-range read into a test failure rather than a crash. channelDistance is
 * the measure behind coloursMatch, and coloursMatch is the test behind countPixelsNear.
 */
#include "ui_pro/support/ComponentRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tarvesh::ui_pro::uitest
{

juce::Image renderComponent(juce::Component& component, float scale)
{
    // The size is scaled and then rounded; for example, a 100 x 50 component at scale 1.5 gives a
    // 150 x 75 image.
    const int width = juce::roundToInt(static_cast<float>(component.getWidth()) * scale);
    const int height = juce::roundToInt(static_cast<float>(component.getHeight()) * scale);
    // A component that rounds to no area yields an invalid image, which writeGalleryImage rejects.
    if (width <= 0 || height <= 0)
        return {};

    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    // The scale is applied as a transform, so the component paints in its own coordinates.
    g.addTransform(juce::AffineTransform::scale(scale));
    // true tells JUCE to ignore the component's alpha level, so a faded component still paints at
    // full strength.
    component.paintEntireComponent(g, true);
    return image;
}

juce::Image renderDrawing(int width, int height, const std::function<void(juce::Graphics&)>& draw,
                          juce::Colour background)
{
    // Sizes are clamped to at least 1 (a width of 0 becomes 1), so the image is always valid.
    juce::Image image(juce::Image::ARGB, std::max(width, 1), std::max(height, 1), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    // A transparent background skips the fill and keeps the cleared pixels.
    if (! background.isTransparent())
        g.fillAll(background);
    draw(g);
    return image;
}

juce::Colour pixelAt(const juce::Image& image, int x, int y)
{
    if (! image.isValid() || ! image.getBounds().contains(x, y))
    {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is outside the " << image.getWidth() << " x "
                      << image.getHeight() << " image";
        // A default Colour is transparent black, so the test goes on after the recorded failure.
        return {};
    }
    return image.getPixelAt(x, y);
}

int channelDistance(juce::Colour a, juce::Colour b)
{
    // Bytes are widened to int before subtracting, so a negative difference does not wrap around.
    const auto diff = [](juce::uint8 p, juce::uint8 q) { return std::abs(static_cast<int>(p) - static_cast<int>(q)); };
    // For example, channels 255, 10, 20, 30 against 255, 12, 17, 30 give the differences 0, 2, 3,
    // 0, so the distance is 3.
    return std::max({ diff(a.getAlpha(), b.getAlpha()), diff(a.getRed(), b.getRed()),
                      diff(a.getGreen(), b.getGreen()), diff(a.getBlue(), b.getBlue()) });
}

bool coloursMatch(juce::Colour a, juce::Colour b, int tolerance)
{
    return channelDistance(a, b) <= tolerance;
}

int countPixelsNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // Clipping lets callers pass areas that overhang the image; no overlap gives a count of 0.
    const auto clipped = area.getIntersection(image.getBounds());
    int count = 0;
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (coloursMatch(image.getPixelAt(x, y), colour, tolerance))
                ++count;
    return count;
}

bool isBlank(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;
    return true;
}

bool imagesEqual(const juce::Image& a, const juce::Image& b)
{
    // Different sizes are unequal without any pixel being compared.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

} // namespace tarvesh::ui_pro::uitest
