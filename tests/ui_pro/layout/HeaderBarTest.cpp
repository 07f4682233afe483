// The header bar: its texts, its slots that follow the right edge of a wide header, and what it
// paints (background, logo, brand with context label, title block).
#include "ui_pro/layout/HeaderBar.h"

#include "ui_pro/controls/header/ABControl.h"
#include "ui_pro/controls/header/CopyPasteControl.h"
#include "ui_pro/controls/header/MenuControl.h"
#include "ui_pro/controls/header/PowerButton.h"
#include "ui_pro/controls/header/UndoRedoControl.h"
#include "ui_pro/style/AccentColours.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvesh::ui_pro::layout
{
namespace
{

// Every sizing call and every brandContextLabelArea call in these tests uses this height.
constexpr int kHeaderHeight = 68;
// The accent the logo is expected to draw, used only to count matching pixels within a tolerance.
const juce::Colour kLogoAccent { 0xfff67f2d };

/// A header of the design width with nothing slotted.
struct DesignHeader
{
    // 1672 is the design width: at this width every slot keeps its stored x, so expected shifts
    // are zero.
    DesignHeader() { header.setSize(1672, kHeaderHeight); }
    HeaderBar header;
};

TEST(HeaderBarTest, StartsWithItsDefaultTextsAndAParsedLogo)
{
    HeaderBar header;
    EXPECT_EQ(header.getBrandName(), "TARVESH");
    EXPECT_EQ(header.getBrandContextLabel(), "");
    EXPECT_EQ(header.getProductTitle(), "Tarvesh");
    EXPECT_EQ(header.getProductSubtitle(), "");
    EXPECT_EQ(header.getPresetName(), "Default");
    EXPECT_NE(header.getLogo(), nullptr);
    EXPECT_EQ(header.getComponentSlotCount(), 0);
}

TEST(HeaderBarTest, SlotsRightOfTheGroupEdgeFollowTheRightEdgeOfAWiderHeader)
{
    struct Case
    {
        const char* name;
        int headerWidth;
        // How far slots at or right of the group edge move: the header width minus 1672 when
        // wider, otherwise zero; e.g. at 1772 the slot at 1114 lands at 1214.
        int expectedShift; // for slots at x 945 and beyond
    };
    const Case cases[] = { { "design width", 1672, 0 },
                           { "100 px wider", 1772, 100 },
                           { "narrower", 1500, 0 },
                           { "no width", 0, 0 } };

    struct Slot
    {
        int x;
        bool followsRightEdge;
    };
    // 944 and 945 sit on either side of the group edge, so the first of them must stay put and the
    // second must follow the right edge.
    const Slot slots[] = { { 30, false }, { 944, false }, { 945, true }, { 1114, true }, { 1620, true } };

    HeaderBar header;
    juce::Component components[std::size(slots)];
    for (size_t i = 0; i < std::size(slots); ++i)
        header.setComponentSlot(components[i], { slots[i].x, 18, 40, 32 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        header.setSize(c.headerWidth, kHeaderHeight);
        for (size_t i = 0; i < std::size(slots); ++i)
        {
            SCOPED_TRACE(slots[i].x);
            const int expectedX = slots[i].x + (slots[i].followsRightEdge ? c.expectedShift : 0);
            EXPECT_EQ(components[i].getBounds(), juce::Rectangle<int>(expectedX, 18, 40, 32));
            // Only the child's bounds move; the rectangle stored for the slot stays as registered.
            EXPECT_EQ(header.getComponentSlotBounds(components[i]).getX(), slots[i].x); // stored as given
        }
    }
}

// Registering the same component twice keeps one entry, and the later rectangle wins.
TEST(HeaderBarTest, ASecondSlotForTheSameComponentMovesIt)
{
    DesignHeader f;
    juce::Component control;
    f.header.setComponentSlot(control, { 1408, 18, 78, 32 });
    f.header.setComponentSlot(control, { 1494, 18, 70, 32 });
    EXPECT_EQ(f.header.getComponentSlotCount(), 1);
    EXPECT_EQ(control.getBounds(), juce::Rectangle<int>(1494, 18, 70, 32));
}

TEST(HeaderBarTest, SettingTheTitleLaysTheSlotsOutAgain)
{
    DesignHeader f;
    juce::Component control;
    f.header.setComponentSlot(control, { 1114, 18, 286, 32 });
    // Moving the child by hand leaves the stored slot untouched, so the title setter must run a
    // layout that puts it back.
    control.setBounds(0, 0, 1, 1); // someone moved it
    f.header.setProductTitle("Other");
    EXPECT_EQ(control.getBounds(), juce::Rectangle<int>(1114, 18, 286, 32));
}

TEST(HeaderBarTest, TextSettersStoreAsGivenAndAlwaysRepaint)
{
    struct Case
    {
        const char* name;
        // Member-function pointers wrapped in std::function, so every case's setter and getter are
        // called the same way with the header as first argument.
        std::function<void(HeaderBar&, juce::String)> set;
        std::function<juce::String(const HeaderBar&)> get;
    };
    const Case cases[] = {
        { "brand", &HeaderBar::setBrandName, &HeaderBar::getBrandName },
        { "context label", &HeaderBar::setBrandContextLabel, &HeaderBar::getBrandContextLabel },
        { "title", &HeaderBar::setProductTitle, &HeaderBar::getProductTitle },
        { "subtitle", &HeaderBar::setProductSubtitle, &HeaderBar::getProductSubtitle },
        { "preset", &HeaderBar::setPresetName, &HeaderBar::getPresetName },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DesignHeader f;
        uitest::RepaintCounter repaints(f.header);
        c.set(f.header, "  mixed Case  ");
        c.set(f.header, "  mixed Case  "); // the same text again still repaints
        // Leading and trailing spaces and mixed case survive, so the setters neither trim nor
        // change case when storing.
        EXPECT_EQ(c.get(f.header), "  mixed Case  ");
        EXPECT_EQ(repaints.count(), 2);
    }
}

TEST(HeaderBarTest, ContentBoundsLeaveTheHeaderInsets)
{
    HeaderBar header;
    header.setSize(1672, kHeaderHeight);
    // The insets are 30 on the left and right and 12 on the top and bottom: 1672 - 60 = 1612 and
    // 68 - 24 = 44.
    EXPECT_EQ(header.getContentBounds(), juce::Rectangle<int>(30, 12, 1612, 44));
    header.setSize(50, 20);
    // A header smaller than its insets keeps the inset position but gets a zero size rather than a
    // negative one.
    EXPECT_EQ(header.getContentBounds(), juce::Rectangle<int>(30, 12, 0, 0));
}

TEST(HeaderBarTest, GeometryOfLogoTitleAndSubtitle)
{
    DesignHeader f;
    EXPECT_EQ(f.header.getLogoBounds(), juce::Rectangle<int>(29, 19, 30, 30));
    // The 520-wide title column is centred, with (1672 - 520) / 2 = 576; the subtitle begins where
    // the title ends, at 8 + 32 = 40.
    EXPECT_EQ(f.header.getTitleBounds(), juce::Rectangle<int>(576, 8, 520, 32));
    EXPECT_EQ(f.header.getSubtitleBounds(), juce::Rectangle<int>(576, 40, 520, 20));
    f.header.setSize(1772, kHeaderHeight);
    // Centred on half of 1772.
    EXPECT_EQ(f.header.getTitleBounds().getCentreX(), 886); // stays centred
    f.header.setSize(400, kHeaderHeight);
    EXPECT_EQ(f.header.getTitleBounds().getX(), -60); // (400 - 520) / 2
}

TEST(HeaderBarTest, TheContextLabelGetsWhatIsLeftOfTheBrandBandOrNothing)
{
    struct Case
    {
        int brandTextWidth;
        juce::Rectangle<int> expected;
    };
    // The label area starts 78 past the brand text and ends at x 768, leaving 690 minus the text
    // width; 677 leaves 13 px, while 678 (12 px left) and 2000 both give an empty rectangle.
    const Case cases[] = { { 0, { 78, 0, 690, 68 } },
                           { 120, { 198, 0, 570, 68 } },
                           { 677, { 755, 0, 13, 68 } },
                           { 678, {} },
                           { 2000, {} } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.brandTextWidth);
        EXPECT_EQ(HeaderBar::brandContextLabelArea(c.brandTextWidth, kHeaderHeight), c.expected);
    }
}

TEST(HeaderBarTest, BrandAndSubtitleAreDrawnUpperCasedTheTitleAsGiven)
{
    // Each render builds a fresh design-width header, so the only difference between two images is
    // what setUp changed.
    const auto render = [](const std::function<void(HeaderBar&)>& setUp)
    {
        DesignHeader f;
        setUp(f.header);
        return uitest::renderComponent(f.header);
    };
    // Lower- and upper-case brands render the same pixels, so the brand is upper-cased before
    // drawing; the subtitle check below works the same way.
    EXPECT_TRUE(uitest::imagesEqual(render([](HeaderBar& h) { h.setBrandName("tarvesh"); }),
                                    render([](HeaderBar& h) { h.setBrandName("TARVESH"); })));
    EXPECT_TRUE(uitest::imagesEqual(render([](HeaderBar& h) { h.setProductSubtitle("dynamics"); }),
                                    render([](HeaderBar& h) { h.setProductSubtitle("DYNAMICS"); })));
    // The title is drawn as given, so its two spellings must produce different images.
    EXPECT_FALSE(uitest::imagesEqual(render([](HeaderBar& h) { h.setProductTitle("bus"); }),
                                     render([](HeaderBar& h) { h.setProductTitle("BUS"); })));
    // The preset name is kept for the owner, not drawn.
    EXPECT_TRUE(uitest::imagesEqual(render([](HeaderBar& h) { h.setPresetName("Drum Bus"); }),
                                    render([](HeaderBar&) {})));
}

TEST(HeaderBarTest, PaintsTheLogoTheContextLabelAndACutTitleInTheirPlaces)
{
    DesignHeader f;
    f.header.setBrandName("T");
    f.header.setBrandContextLabel("Editing a profile");
    // Twenty repeats make the title far wider than its 520-px column, to check clipping.
    f.header.setProductTitle(juce::String::repeatedString("Very Long Title ", 20));
    const auto image = uitest::renderComponent(f.header);
    const auto& colours = style::colors();

    // More than 20 pixels within 24 per channel of the logo accent must fall inside the logo box.
    EXPECT_GT(uitest::countPixelsNear(image, f.header.getLogoBounds(), kLogoAccent, 24), 20);
    // The strip left of the logo, which starts at x 29, must show none of the accent even at the
    // looser tolerance of 60.
    EXPECT_EQ(uitest::countPixelsNear(image, { 0, 0, 28, kHeaderHeight }, kLogoAccent, 60), 0);

    // The label (secondary text colour) right of the short brand.
    EXPECT_GT(uitest::countPixelsNear(image, { 100, 0, 400, kHeaderHeight }, colours.textSecondary, 24), 20);

    // The long title stays inside its column.
    const auto title = f.header.getTitleBounds();
    // The visible part of the cut title still puts plenty of primary-coloured text in its column.
    EXPECT_GT(uitest::countPixelsNear(image, title, colours.textPrimary, 24), 50);
    // Nothing near the primary text colour may appear in the 400 px right of the column, so the
    // title is cut at its column edge.
    EXPECT_EQ(uitest::countPixelsNear(image, { title.getRight(), title.getY(), 400, title.getHeight() },
                                      colours.textPrimary, 60),
              0);
}

TEST(HeaderBarTest, PaintsADarkBackgroundWithEdgeLines)
{
    DesignHeader f;
    // With the title and brand empty, the sampled pixel can only be background.
    f.header.setProductTitle({});
    f.header.setBrandName({});
    const auto image = uitest::renderComponent(f.header);
    const auto base = style::colors().surfaceDeep;
    // Mid-height at x 300 lies left of the title column, which starts at 576.
    const auto middle = uitest::pixelAt(image, 300, 34);
    EXPECT_TRUE(middle.isOpaque());
    EXPECT_LE(uitest::channelDistance(middle, base), 10) << middle;
    // The bottom edge is darker than the row above it, which is lighter than the body.
    const auto edge = uitest::pixelAt(image, 300, kHeaderHeight - 1);
    const auto aboveEdge = uitest::pixelAt(image, 300, kHeaderHeight - 2);
    // Comparing brightness of the last two rows checks for a dark edge line under a lighter line.
    EXPECT_LT(edge.getBrightness(), aboveEdge.getBrightness());
}

/// A stand-in for a header control that has no class of its own here: a framed box with a text.
struct StandInBox : juce::Component
{
    explicit StandInBox(juce::String boxText) : text(std::move(boxText)) {}

    void paint(juce::Graphics& g) override
    {
        // Inset by half a pixel so the 1-px outline lies on pixel centres and is not clipped.
        const auto r = getLocalBounds().toFloat().reduced(0.5f);
        g.setColour(style::colors().surfaceRaised);
        g.fillRoundedRectangle(r, 5.0f);
        g.setColour(style::colors().border);
        g.drawRoundedRectangle(r, 5.0f, 1.0f);
        g.setColour(style::colors().textPrimary);
        g.setFont(style::makeFont(style::typography().presetNameSize * 0.7f));
        g.drawText(text, getLocalBounds().reduced(10, 0), juce::Justification::centredLeft, true);
    }

    juce::String text;
};

TEST(HeaderBarTest, GalleryWithStandInControlsInItsSlots)
{
    DesignHeader f;
    f.header.setBrandName("Tarvesh");
    f.header.setProductTitle("Bus Compressor");
    f.header.setProductSubtitle("multiband dynamics");

    const auto& slots = style::headerSlots();
    StandInBox presetSelector("-- init --");
    controls::UndoRedoControl undoRedo;
    controls::ABControl ab;
    controls::CopyPasteControl copyPaste;
    controls::MenuControl menu;
    // Coloured with the primary accent and switched on so the gallery shows its on state.
    controls::PowerButton power(style::accentColor(style::AccentColorRole::Primary));
    power.setClickingTogglesState(true);
    power.setToggleState(true, juce::dontSendNotification);
    f.header.setComponentSlot(power, slots.powerSlot);
    f.header.setComponentSlot(presetSelector, slots.presetSelectorSlot);
    f.header.setComponentSlot(undoRedo, slots.undoRedoSlot);
    f.header.setComponentSlot(ab, slots.abSlot);
    f.header.setComponentSlot(copyPaste, slots.copyPasteSlot);
    f.header.setComponentSlot(menu, slots.menuSlot);

    // The gallery picture must be written successfully for the test to pass.
    EXPECT_TRUE(uitest::writeGalleryPicture(f.header, "HeaderBar", "stand-in-controls"));

    f.header.setBrandContextLabel("Profile editor");
    f.header.setProductTitle({});
    f.header.setProductSubtitle({});
    f.header.setSize(1905, kHeaderHeight);
    // The menu slot lies right of the group edge, so widening the header to 1905 moves it by 1905
    // - 1672 = 233.
    EXPECT_EQ(menu.getX(), slots.menuSlot.getX() + 1905 - 1672);
    EXPECT_TRUE(uitest::writeGalleryPicture(f.header, "HeaderBar", "context-label-1905-wide"));
}

} // namespace
} // namespace tarvesh::ui_pro::layout
