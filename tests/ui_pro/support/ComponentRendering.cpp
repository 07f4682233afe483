#include "ui_pro/support/ComponentRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tarvesh::ui_pro::uitest
{

juce::Image renderComponent(juce::Component& component, float scale)
{
    const int width = juce::roundToInt(static_cast<float>(component.getWidth()) * scale);
    const int height = juce::roundToInt(static_cast<float>(component.getHeight()) * scale);
    if (width <= 0 || height <= 0)
        return {};

    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    component.paintEntireComponent(g, true);
    return image;
}

juce::Colour pixelAt(const juce::Image& image, int x, int y)
{
    if (! image.isValid() || ! image.getBounds().contains(x, y))
    {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is outside the " << image.getWidth() << " x "
                      << image.getHeight() << " image";
        return {};
    }
    return image.getPixelAt(x, y);
}

int channelDistance(juce::Colour a, juce::Colour b)
{
    const auto diff = [](juce::uint8 p, juce::uint8 q) { return std::abs(static_cast<int>(p) - static_cast<int>(q)); };
    return std::max({ diff(a.getAlpha(), b.getAlpha()), diff(a.getRed(), b.getRed()),
                      diff(a.getGreen(), b.getGreen()), diff(a.getBlue(), b.getBlue()) });
}

bool coloursMatch(juce::Colour a, juce::Colour b, int tolerance)
{
    return channelDistance(a, b) <= tolerance;
}

int countPixelsNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    const auto clipped = area.getIntersection(image.getBounds());
    int count = 0;
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (coloursMatch(image.getPixelAt(x, y), colour, tolerance))
                ++count;
    return count;
}

} // namespace tarvesh::ui_pro::uitest
