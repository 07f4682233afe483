#include "ui_pro/style/Fonts.h"

#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

namespace tarvesh::ui_pro::style
{
namespace
{

TEST(Fonts, MakesTheDefaultSansAtTheGivenHeightAndStyle)
{
    const auto plain = makeFont(21.0f);
    EXPECT_FLOAT_EQ(plain.getHeight(), 21.0f);
    EXPECT_FALSE(plain.isBold());
    EXPECT_EQ(plain.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    const auto bold = makeFont(18.0f, juce::Font::bold);
    EXPECT_FLOAT_EQ(bold.getHeight(), 18.0f);
    EXPECT_TRUE(bold.isBold());
}

TEST(Fonts, AnUnusableHeightGivesTheFallbackHeight)
{
    for (const float height : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), 0.0f, -4.0f })
    {
        SCOPED_TRACE(height);
        EXPECT_FLOAT_EQ(makeFont(height).getHeight(), kFallbackFontHeight);
    }
}

/// Draws one line of text in the library's font.
struct TextLine : juce::Component
{
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::black);
        g.setColour(juce::Colours::white);
        g.setFont(makeFont(21.0f));
        g.drawText("Kestova 0123 dB", getLocalBounds(), juce::Justification::centred);
    }
};

// Text pixels are never compared; this only shows that a system font was found and draws.
TEST(Fonts, TheSystemSansDrawsVisibleText)
{
    TextLine line;
    line.setSize(240, 40);
    const auto image = uitest::renderComponent(line);
    const int lit = image.getWidth() * image.getHeight()
                    - uitest::countPixelsNear(image, image.getBounds(), juce::Colours::black);
    EXPECT_GT(lit, 100);
    EXPECT_TRUE(uitest::writeGalleryImage(image, "Fonts", "default-sans-21px"));
}

} // namespace
} // namespace tarvesh::ui_pro::style
