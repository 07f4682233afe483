#include "ui_pro/layout/MakerLogo.h"

#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::layout
{
namespace
{

TEST(MakerLogoTest, TheCompiledDocumentHasASquareViewBoxAndParses)
{
    const auto document = juce::parseXML(juce::String(makerLogoSvg()));
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->hasTagName("svg"));
    const auto viewBox = juce::StringArray::fromTokens(document->getStringAttribute("viewBox"), false);
    ASSERT_EQ(viewBox.size(), 4);
    EXPECT_GT(viewBox[2].getFloatValue(), 0.0f);
    EXPECT_EQ(viewBox[2].getFloatValue(), viewBox[3].getFloatValue());

    const auto logo = createMakerLogo();
    ASSERT_NE(logo, nullptr);
    const auto drawn = uitest::renderDrawing(
        30, 30,
        [&logo](juce::Graphics& g)
        { logo->drawWithin(g, { 0.0f, 0.0f, 30.0f, 30.0f }, juce::RectanglePlacement::centred, 1.0f); });
    EXPECT_FALSE(uitest::isBlank(drawn));
    EXPECT_TRUE(uitest::pixelAt(drawn, 15, 15).isOpaque()); // the tile fills the middle

    const auto enlarged = uitest::renderDrawing(
        128, 128,
        [&logo](juce::Graphics& g)
        { logo->drawWithin(g, { 4.0f, 4.0f, 120.0f, 120.0f }, juce::RectanglePlacement::centred, 1.0f); },
        juce::Colour(0xff07090b));
    EXPECT_TRUE(uitest::writeGalleryImage(enlarged, "MakerLogo", "120px"));
}

} // namespace
} // namespace tarvesh::ui_pro::layout
