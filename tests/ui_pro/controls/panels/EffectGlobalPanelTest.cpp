// The global panel: its children as built, the two-column layout with the right-hand stack, the
// separator, and what it passes on to the active target readout.
#include "ui_pro/controls/panels/EffectGlobalPanel.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ClickThrough.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{
namespace
{

// The first colour is the one the tests expect on the inset title and on all three toggles; the
// second is passed only to show that it changes no pixels.
const juce::Colour kAccent { 0xff3fa7ff };
const juce::Colour kSecond { 0xff20c7d8 };

// JUCE paints children in index order, so this order puts the frame and inset panel beneath the
// controls. Each later child is drawn over the earlier ones.
TEST(EffectGlobalPanelTest, BuildsItsChildrenInOrderWithTheirSettings)
{
    EffectGlobalPanel panel(kAccent, kSecond);

    const juce::Component* expectedOrder[] = { &panel.sectionFrame,   &panel.insetPanel,
                                               &panel.mixKnob,        &panel.linkCaption,
                                               &panel.midSideCaption, &panel.linkButton,
                                               &panel.midSideButton,  &panel.activeTargetReadout,
                                               &panel.scButton };
    // ASSERT rather than EXPECT, so an extra child stops the test before the loop reads
    // expectedOrder past its end.
    ASSERT_EQ(panel.getNumChildComponents(), static_cast<int>(std::size(expectedOrder)));
    for (int i = 0; i < panel.getNumChildComponents(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel.getChildComponent(i), expectedOrder[i]);
        EXPECT_TRUE(panel.getChildComponent(i)->isVisible());
    }

    // A padding of 10 is what places the inset panel at (10, 10, width - 20, height - 20) in the
    // layout cases below.
    EXPECT_EQ(panel.sectionFrame.contentPadding, 10);
    EXPECT_EQ(panel.insetPanel.title, "GLOBAL");
    EXPECT_EQ(panel.insetPanel.accentColour, kAccent);
    EXPECT_EQ(panel.insetPanel.titleInset, 23);
    EXPECT_EQ(panel.insetPanel.titleTopOffset, 5);
    EXPECT_EQ(panel.insetPanel.titleHeight, 30);
    EXPECT_FLOAT_EQ(panel.insetPanel.titleFontHeight, 12.0f);
    // These title and padding values are the same as the EffectInsetModulePanel defaults tested in
    // that panel's own file.
    EXPECT_EQ(panel.insetPanel.contentPadding, 18);
    EXPECT_TRUE(panel.insetPanel.drawTitleDivider);
    EXPECT_TRUE(panel.insetPanel.drawPanelBody);

    EXPECT_EQ(panel.mixKnob.title, "MIX");
    EXPECT_EQ(panel.mixKnob.maxDiameterOverride, 90);
    EXPECT_EQ(panel.mixKnob.accentRole, style::AccentColorRole::Primary);

    // Pairs each caption with its text so that both labels go through one set of checks.
    struct Caption
    {
        const juce::Label* label;
        const char* text;
    };
    for (const auto& caption :
         { Caption { &panel.linkCaption, "LINK L/R" }, Caption { &panel.midSideCaption, "M/S MODE" } })
    {
        SCOPED_TRACE(caption.text);
        EXPECT_EQ(caption.label->getText(), caption.text);
        EXPECT_EQ(caption.label->getJustificationType(), juce::Justification(juce::Justification::centred));
        EXPECT_EQ(caption.label->findColour(juce::Label::textColourId), juce::Colour(0xffaab2ba));
        EXPECT_FLOAT_EQ(caption.label->getFont().getHeight(), 15.75f);
        EXPECT_TRUE(caption.label->getFont().isBold());
        // With an empty border the text is laid out across the label's whole bounds, which are 14
        // high in the layout cases.
        EXPECT_TRUE(caption.label->getBorderSize().isEmpty());
        EXPECT_TRUE(uitest::takesNoClicks(*caption.label));
    }

    EXPECT_TRUE(panel.linkButton.getClickingTogglesState());
    EXPECT_EQ(panel.linkButton.accentColour, kAccent);
    EXPECT_TRUE(panel.midSideButton.getClickingTogglesState());
    EXPECT_EQ(panel.midSideButton.textOverride, "M/S");
    EXPECT_EQ(panel.midSideButton.accentColour, kAccent);
    EXPECT_TRUE(panel.scButton.getClickingTogglesState());
    EXPECT_EQ(panel.scButton.textOverride, "SC");
    // Only the SC toggle is checked for the Plate fill style.
    EXPECT_EQ(panel.scButton.fillStyle, OnOffButton::FillStyle::Plate);
    EXPECT_EQ(panel.scButton.accentColour, kAccent);
}

// Two panels that differ only in the second colour must render to identical images at the same
// size.
TEST(EffectGlobalPanelTest, TheSecondColourChangesNothing)
{
    EffectGlobalPanel a(kAccent, kSecond);
    EffectGlobalPanel b(kAccent, juce::Colours::red);
    a.setSize(260, 400);
    b.setSize(260, 400);
    EXPECT_TRUE(uitest::imagesEqual(uitest::renderComponent(a), uitest::renderComponent(b)));
}

TEST(EffectGlobalPanelTest, LaysOutTheKnobColumnAndTheRightHandStack)
{
    using R = juce::Rectangle<int>;
    // Each case lists the expected bounds of every child. The separator comes from
    // getSeparatorBounds, not from a child.
    struct Case
    {
        const char* name;
        int width;
        int height;
        bool bandRow;
        R sc, linkCaption, link, midSideCaption, midSide, readout, knob, separator;
    };
    // 260 wide: inset 240, content 212 wide, knob column 131, right column at x 155 and 81 wide,
    // toggles at 155 + 40 - 35 = 160, separator at 145. 500 high: content from y 63, 415 high.
    const Case cases[] = {
        { "band row, stack centred",
          260,
          500,
          true,
          { 161, 19, 58, 22 },
          { 155, 154, 81, 14 },
          { 160, 172, 70, 32 },
          { 155, 228, 81, 14 },
          { 160, 246, 70, 32 },
          { 155, 302, 81, 84 },
          { 30, 201, 118, 138 },
          { 145, 63, 4, 415 } },
        { "no band row: 21 lower, readout 42",
          260,
          500,
          false,
          { 161, 19, 58, 22 },
          { 155, 175, 81, 14 },
          { 160, 193, 70, 32 },
          { 155, 249, 81, 14 },
          { 160, 267, 70, 32 },
          { 155, 323, 81, 42 },
          { 30, 201, 118, 138 },
          { 145, 63, 4, 415 } },
        { "content lower than the stack: from the top",
          260,
          200,
          true,
          { 161, 19, 58, 22 },
          { 155, 63, 81, 14 },
          { 160, 81, 70, 32 },
          { 155, 137, 81, 14 },
          { 160, 155, 70, 32 },
          { 155, 211, 81, 84 },
          { 30, 63, 118, 138 },
          { 145, 63, 4, 115 } },
        { "48 wide: columns collapse, no separator",
          48,
          300,
          true,
          { -33, 19, 58, 22 },
          { 24, 63, 0, 14 },
          { -11, 81, 70, 32 },
          { 24, 137, 0, 14 },
          { -11, 155, 70, 32 },
          { 24, 211, 0, 84 },
          { -35, 63 + (215 - 138) / 2, 118, 138 },
          {} },
    };
    // The band row is set before setSize, so the layout that setSize triggers already uses that
    // row state.
    for (const auto& c : cases)
    {
        // The stack is 14 + 4 + 32 + 24 + 14 + 4 + 32 + 24 + 84 = 232 high, centred as 63 + (415 -
        // 232) / 2 = 154. With a 42-high readout it is 190 high and starts at 175. When the
        // content is only 115 high, the stack starts at the content top instead. The 138-high knob
        // centres to 63 + (415 - 138) / 2 = 201, but is pinned to 63 when only 115 is available.
        // At 48 wide the content is 0 wide at x 24, so the 118-wide knob is centred there at 24 -
        // 59 = -35.
        SCOPED_TRACE(c.name);
        EffectGlobalPanel panel(kAccent, kSecond);
        panel.setActiveBandVisible(c.bandRow);
        panel.setSize(c.width, c.height);
        EXPECT_EQ(panel.sectionFrame.getBounds(), R(0, 0, c.width, c.height));
        EXPECT_EQ(panel.insetPanel.getBounds(), R(10, 10, c.width - 20, c.height - 20));
        EXPECT_EQ(panel.scButton.getBounds(), c.sc);
        EXPECT_EQ(panel.linkCaption.getBounds(), c.linkCaption);
        EXPECT_EQ(panel.linkButton.getBounds(), c.link);
        EXPECT_EQ(panel.midSideCaption.getBounds(), c.midSideCaption);
        EXPECT_EQ(panel.midSideButton.getBounds(), c.midSide);
        EXPECT_EQ(panel.activeTargetReadout.getBounds(), c.readout);
        EXPECT_EQ(panel.mixKnob.getBounds(), c.knob);
        EXPECT_EQ(panel.getSeparatorBounds(), c.separator);
    }
}

// The panel is shrunk from a real size to zero. The inset panel keeps its (10, 10) origin but gets
// a zero size instead of -20 by -20.
TEST(EffectGlobalPanelTest, AnEmptyPanelLaysOutWithoutNegativeSizes)
{
    EffectGlobalPanel panel(kAccent, kSecond);
    panel.setSize(260, 400);
    panel.setSize(0, 0);
    EXPECT_EQ(panel.insetPanel.getBounds(), juce::Rectangle<int>(10, 10, 0, 0));
    EXPECT_TRUE(panel.getSeparatorBounds().isEmpty());
    EXPECT_GE(panel.activeTargetReadout.getWidth(), 0);
}

// The panel's text setters go through the readout's own trimming and fallback: "  Left " is stored
// as "Left", and an empty band text falls back to "Low Band".
TEST(EffectGlobalPanelTest, PassesTextsToTheReadoutAndAlwaysRelaysOutForTheBandRow)
{
    EffectGlobalPanel panel(kAccent, kSecond);
    panel.setSize(260, 500);
    panel.setActiveViewText("  Left ");
    panel.setActiveBandText("");
    EXPECT_EQ(panel.activeTargetReadout.getViewText(), "Left");
    EXPECT_EQ(panel.activeTargetReadout.getBandText(), "Low Band");

    panel.setActiveBandText("Mid Band");
    EXPECT_EQ(panel.activeTargetReadout.getBandText(), "Mid Band");

    // Unchanged band row: the layout still runs (someone moved the readout).
    panel.activeTargetReadout.setBounds(0, 0, 1, 1);
    panel.setActiveBandVisible(true);
    EXPECT_EQ(panel.activeTargetReadout.getBounds(), juce::Rectangle<int>(155, 302, 81, 84));
    panel.setActiveBandVisible(false);
    EXPECT_FALSE(panel.activeTargetReadout.isBandVisible());
    EXPECT_EQ(panel.activeTargetReadout.getBounds(), juce::Rectangle<int>(155, 323, 81, 42));
}

TEST(EffectGlobalPanelTest, DrawsTheSeparatorOverItsChildren)
{
    EffectGlobalPanel panel(kAccent, kSecond);
    panel.setSize(260, 500);
    const auto image = uitest::renderComponent(panel);
    // The rows checked are the first row of the separator bounds, one row inside them and their
    // last row (63 + 415 - 1 = 477). Each row has two light columns at x 145 and 146 followed by
    // two dark ones at 147 and 148.
    for (const int y : { 63, 200, 477 })
    {
        SCOPED_TRACE(y);
        EXPECT_EQ(uitest::pixelAt(image, 145, y), juce::Colour(0xff333639));
        EXPECT_EQ(uitest::pixelAt(image, 146, y), juce::Colour(0xff333639));
        EXPECT_EQ(uitest::pixelAt(image, 147, y), juce::Colour(0xff0c0d0e));
        EXPECT_EQ(uitest::pixelAt(image, 148, y), juce::Colour(0xff0c0d0e));
    }
    EXPECT_NE(uitest::pixelAt(image, 145, 479), juce::Colour(0xff333639)); // ends 12 above the inset's bottom

    // Gallery pictures are rendered at scale 1 for the band-row and view-only states.
    EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(panel, 1.0f), "EffectGlobalPanel",
                                          "260x500-band-row"));
    panel.setActiveBandVisible(false);
    panel.setActiveViewText("L/R");
    EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(panel, 1.0f), "EffectGlobalPanel",
                                          "260x500-view-only"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
