// How the preset browser paints its panes, and the gallery pictures of the open browser.
#include "ui_pro/controls/presets/PresetSelectorBrowserPopup.h"

#include "ui_pro/controls/presets/PresetSelectorTestSupport.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace presettest;
using Action = BrowserPopup::Action;

// Shorthand for the style sheet colours that expected pixels are built from.
const style::Colors& colours()
{
    return style::colors();
}

/// The brightest pixel of the area.
float brightest(const juce::Image& image, juce::Rectangle<int> area)
{
    // Scans every pixel of the area for the highest perceived brightness; an empty area gives 0.
    float b = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            b = std::max(b, image.getPixelAt(x, y).getPerceivedBrightness());
    return b;
}

// A translucent plate as it reads on the popup: the colour laid over surfaceRaised, e.g. the
// accent at 0.22 alpha for the selected row.
juce::Colour onPopupBackground(juce::Colour colour)
{
    return colours().surfaceRaised.overlaidWith(colour);
}

/// A selector holding the rows, with the browser open (not on the desktop).
struct PaintedBrowser
{
    // The browser is rendered to an image with renderComponent rather than read from the screen;
    // popup() is valid only once openBrowser has run.
    explicit PaintedBrowser(std::vector<PresetRow> rows)
    {
        f.selector->setPresetRows(std::move(rows));
        f.openBrowser();
    }

    BrowserPopup& popup() { return *f.selector->getPopup(); }
    juce::Image render() { return uitest::renderComponent(popup()); }

    SelectorInHost f;
};

TEST(PresetBrowserPaintingTest, FrameTopRowAndNavigationShowTheBrowseState)
{
    PaintedBrowser b(fixtureRows());
    // A lowercase "bus" still counts as an active category filter, so its box and the filter
    // options outline show the accent.
    b.f.selector->setBrowserCategoryFilter("bus");
    b.f.selector->setActiveCategory(PresetCategory::User);
    // With no matching rows the table is empty, so no row plate overlaps the header rule pixel at
    // y 104.
    b.f.selector->setSearchText("no such preset"); // an empty table keeps the header rule clear
    const auto image = b.render();

    EXPECT_EQ(uitest::pixelAt(image, 1040, 650), colours().surfaceRaised);
    struct Pixel
    {
        const char* name;
        int x, y;
        juce::Colour expected;
    };
    // Navigation entries are 80 px apart from y 92 (All, then User at +80, then Recent at +160),
    // and the samples sit 17 px into each entry.
    const auto inactiveEntry = onPopupBackground(colours().surfaceDeep.withAlpha(0.12f));
    for (const auto& p :
         { Pixel { "category box outline (on)", 338, 37, colours().accent },
           Pixel { "author box outline (off)", 504, 37, colours().border },
           Pixel { "sort box outline (always active)", 662, 37, colours().accent },
           Pixel { "filter options outline (a filter is on)", 280, 37, colours().accent },
           Pixel { "search box outline (search on)", 16, 37, colours().accent },
           Pixel { "active entry outline (User)", 16, 92 + 80 + 17, colours().accent },
           Pixel { "inactive entry (All)", 16, 92 + 17, inactiveEntry },
           Pixel { "inactive entry (Recent)", 16, 92 + 160 + 17, inactiveEntry },
           Pixel { "navigation divider", 230, 400, colours().border },
           Pixel { "table divider", 808, 400, colours().border }, Pixel { "header rule", 500, 104, colours().border } })
    {
        SCOPED_TRACE(p.name);
        // A tolerance of 3 per channel allows for blending; the actual pixel is printed on
        // failure.
        EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, p.x, p.y), p.expected, 3))
            << uitest::pixelAt(image, p.x, p.y);
    }
}

TEST(PresetBrowserPaintingTest, RowsShowTheSelectionPlateAndTheLoadedNameInTheAccent)
{
    // Index 3 is the third visible row, page row 2.
    PaintedBrowser b(fixtureRows());                 // visible 1, 2, 3, 5, 7; row 1 current
    b.f.selector->setBrowserSelectedPresetIndex(3);  // page row 2
    b.f.selector->setPresetState(5, 10, "Mid Lift"); // the strip's preset is loaded too
    const auto image = b.render();

    const auto selectedPlate = onPopupBackground(colours().accent.withAlpha(0.22f));
    const auto plainPlate = onPopupBackground(colours().surfaceDeep.withAlpha(0.2f));
    for (int pageRow = 0; pageRow < 5; ++pageRow)
    {
        SCOPED_TRACE(pageRow);
        const auto row = BrowserPopup::getPageRowBounds(pageRow);
        // x 245 lies on the row plate left of the name column, so it shows the plate colour alone.
        EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 245, row.getCentreY()),
                                         pageRow == 2 ? selectedPlate : plainPlate, 3));
        // Index 1 (the current row) is on page row 0 and index 5 (the strip's preset) on page row
        // 3.
        const bool loaded = pageRow == 0 || pageRow == 3; // index 1 (current) and 5 (the strip's)
        const auto nameColumn = juce::Rectangle<int>(302, row.getY(), 188, row.getHeight());
        // A name counts as drawn in a colour when more than 5 pixels of the name column lie within
        // 40 of it.
        EXPECT_EQ(uitest::countPixelsNear(image, nameColumn, colours().accent, 40) > 5, loaded);
        EXPECT_EQ(uitest::countPixelsNear(image, nameColumn, colours().textPrimary, 40) > 5, ! loaded);
    }
    // The favourite (index 2, page row 1) gets its star; no other row does.
    EXPECT_GT(uitest::countPixelsNear(image, { 256, 138, 28, 34 }, colours().accent, 40), 2);
    EXPECT_EQ(uitest::countPixelsNear(image, { 256, 172, 28, 34 }, colours().accent, 40), 0);
    // Below the last row the table stays empty.
    EXPECT_EQ(uitest::pixelAt(image, 245, BrowserPopup::getPageRowBounds(6).getCentreY()), colours().surfaceRaised);
}

TEST(PresetBrowserPaintingTest, ScrollThumbShrinksWithTheListDownToItsMinimum)
{
    struct Case
    {
        int rows;
        int offset;
        juce::Rectangle<int> thumb;
    };
    // The thumbs fit a 506 px track from y 108 with 15 rows shown: 16 rows give 506 × 15 / 16 ≈
    // 474 and 200 rows give ≈ 37, while 300 rows would give ≈ 25 and stay at the 36 px minimum; at
    // the last offset the thumb reaches 108 + 506 − 37 = 577.
    const Case cases[] = {
        { 15, 0, {} },
        { 16, 0, { 799, 108, 5, 474 } },
        { 16, 1, { 799, 140, 5, 474 } }, // moves 32 px to its end
        { 200, 0, { 799, 108, 5, 37 } },
        { 200, 185, { 799, 577, 5, 37 } },
        { 300, 0, { 799, 108, 5, 36 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.rows) + " rows at " + juce::String(c.offset));
        PaintedBrowser b(numberedRows(c.rows));
        // Selecting the row at offset + 14 puts it on the bottom page row, which scrolls the list
        // to exactly c.offset.
        b.f.selector->setBrowserSelectedPresetIndex(c.offset + BrowserPopup::getRowsShown() - 1);
        ASSERT_EQ(b.popup().getScrollOffset(), c.offset);
        EXPECT_EQ(b.popup().getScrollThumbBounds(), c.thumb);

        // The bar lies over the row plates; the selected row is page row 14 (y 580 to 614).
        const auto image = b.render();
        const auto plateAt = [](int y)
        {
            const auto plate = y >= 580 ? colours().accent.withAlpha(0.22f) : colours().surfaceDeep.withAlpha(0.2f);
            return onPopupBackground(plate);
        };
        // Keeps samples 5 to 28 px into a 34 px row, away from the gaps between plates.
        const auto insideARow = [](int y) { return (y - 104) % 34 >= 5 && (y - 104) % 34 <= 28; };
        // The track darkens whatever plate lies under it, and the thumb is laid over the track, so
        // the expected colour depends on the row at y.
        const auto track = [&](int y) { return plateAt(y).overlaidWith(colours().surfaceDeep.withAlpha(0.65f)); };
        const auto thumb = [&](int y) { return track(y).overlaidWith(colours().textMuted.withAlpha(0.75f)); };
        if (c.thumb.isEmpty())
        {
            // With 15 rows there is no bar, so the bar's column shows the plain plate.
            EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 801, 291), plateAt(291), 3)); // no bar
            continue;
        }
        for (int y = 110; y < 612; y += 7)
        {
            if (! insideARow(y))
                continue;
            // Samples within 3 px of either end of the thumb count as neither thumb nor track and
            // are not checked.
            const bool onThumb = y >= c.thumb.getY() + 3 && y < c.thumb.getBottom() - 3;
            const bool onTrack = y < c.thumb.getY() - 3 || y > c.thumb.getBottom() + 3;
            if (onThumb || onTrack)
            {
                EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 801, y), onThumb ? thumb(y) : track(y), 3))
                    << y;
            }
        }
    }
}

TEST(PresetBrowserPaintingTest, TagChipsTakeOneLineAndDropWhatDoesNotFit)
{
    const auto chips = BrowserPopup::getTagChipBounds({ "abc", "twelve chars", "a tag of exactly thirty chars!" });
    ASSERT_EQ(chips.size(), 2u);
    // Chips start at x 834 with a 6 px gap; the 30-character tag would pass x 1020, so it is
    // dropped.
    EXPECT_EQ(chips[0], juce::Rectangle<int>(834, 346, 42, 22));
    EXPECT_EQ(chips[1], juce::Rectangle<int>(882, 346, 92, 22));
    // A one-letter chip is also 42 px wide: 834 + 4 × 42 + 3 × 6 = 1020, so a fifth chip cannot
    // fit.
    EXPECT_EQ(BrowserPopup::getTagChipBounds({ "a", "b", "c", "d" }).size(), 4u); // ends exactly at 1020
    EXPECT_EQ(BrowserPopup::getTagChipBounds({ "a", "b", "c", "d", "e" }).size(), 4u);

    auto rows = fixtureRows();
    rows[1].tags = { "abc", "twelve chars", "a tag of exactly thirty chars!" };
    PaintedBrowser b(rows);
    b.f.selector->setBrowserSelectedPresetIndex(2);
    const auto image = b.render();
    // Border pixels mark the left edge of the first chip and the right edge of the second (882 +
    // 92 − 1 = 973).
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 834, 357), colours().border, 3));
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 973, 357), colours().border, 3));
    // Nothing is drawn where the dropped chip would have gone.
    EXPECT_EQ(uitest::countPixelsNear(image, { 976, 344, 50, 26 }, colours().border, 3), 0);
}

TEST(PresetBrowserPaintingTest, ActionButtonsFadeWhenTheyCannotAct)
{
    struct Case
    {
        const char* name;
        int select; // -1: nothing selected
        std::vector<Action> enabled;
    };
    // Without a selection only Save As and Import act; the factory row (index 3) adds Load and
    // Duplicate, and the user row (index 2) enables every action.
    const Case cases[] = {
        { "no selection", -1, { Action::SaveAs, Action::Import } },
        { "factory row", 3, { Action::Load, Action::SaveAs, Action::Duplicate, Action::Import } },
        { "user row",
          2,
          { Action::Load, Action::SaveAs, Action::Rename, Action::Duplicate, Action::Delete, Action::Import,
            Action::Export } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PaintedBrowser b(fixtureRows());
        // A search that matches nothing leaves no row to select.
        if (c.select < 0)
            b.f.selector->setSearchText("nothing matches");
        else
            b.f.selector->setBrowserSelectedPresetIndex(c.select);
        const auto image = b.render();
        for (int i = 0; i < BrowserPopup::kActionCount; ++i)
        {
            const auto action = static_cast<Action>(i);
            SCOPED_TRACE(BrowserPopup::getActionName(action));
            const bool enabled = std::find(c.enabled.begin(), c.enabled.end(), action) != c.enabled.end();
            // The button is inset 10 by 4 px to its label; the gap between 0.45 and 0.5 keeps
            // faded and lit labels from being confused.
            const auto label = BrowserPopup::getActionButtonBounds(action).reduced(10, 4);
            if (enabled)
                EXPECT_GT(brightest(image, label), 0.5f);
            else
                EXPECT_LT(brightest(image, label), 0.45f);
        }
        // LOAD is drawn in the accent, the others in secondary text.
        const auto load = BrowserPopup::getActionButtonBounds(Action::Load).reduced(10, 4);
        // The accent shows only when something is selected, so a disabled Load is not drawn in the
        // accent.
        EXPECT_EQ(uitest::countPixelsNear(image, load, colours().accent, 40) > 5, c.select >= 0);
    }
}

TEST(PresetBrowserPaintingTest, PreviewShowsAFaintCurveWithoutASelectionAndThePictureWhenGiven)
{
    const juce::Rectangle<int> inner { 844, 171, 166, 40 };
    {
        PaintedBrowser b(fixtureRows());
        // With nothing selected the curve is drawn faint: no accent pixels, yet brighter than
        // 0.12.
        b.f.selector->setSearchText("nothing matches");
        const auto faint = b.render();
        EXPECT_EQ(uitest::countPixelsNear(faint, inner, colours().accent, 40), 0);
        EXPECT_GT(brightest(faint, inner), 0.12f); // the curve is there, faint
        // Clearing the search brings the rows back, and the curve is then drawn in the accent.
        b.f.selector->setSearchText({});
        const auto lit = b.render();
        EXPECT_GT(uitest::countPixelsNear(lit, inner, colours().accent, 40), 20);
    }

    PaintedBrowser b(fixtureRows());
    // A 40 × 20 picture filled with solid red.
    juce::Image picture(juce::Image::ARGB, 40, 20, true);
    picture.clear(picture.getBounds(), juce::Colours::red);
    b.f.selector->setPreviewImage(picture);
    const auto image = b.render();
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 927, 191), juce::Colour(0xffcc0000), 3));
    const auto background = style::presetBrowser().previewBackground;
    // Background shows below and to the right of the picture, so it is not stretched over the
    // whole preview.
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 840, 220), background, 3));  // below the picture
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 1014, 190), background, 3)); // right of it
    EXPECT_EQ(uitest::countPixelsNear(image, inner, colours().accent, 40), 0);           // no placeholder
}

TEST(PresetBrowserPaintingTest, StatusLineShowsLoadedWhenTheSelectedRowIsTheLoadedOne)
{
    struct Case
    {
        const char* name;
        std::function<void(PresetSelector&)> setUp;
        bool loaded;
    };
    // The last case renames a row so the search "zeta" hides it while it stays selected, and moves
    // isCurrent to index 7; the status still reads loaded.
    const Case cases[] = {
        { "current row selected", [](PresetSelector&) {}, true },
        { "strip's preset selected",
          [](PresetSelector& s)
          {
              s.setBrowserSelectedPresetIndex(7);
              s.setPresetState(7, 10, "Zeta");
          },
          true },
        { "another row selected", [](PresetSelector& s) { s.setBrowserSelectedPresetIndex(7); }, false },
        { "nothing selected", [](PresetSelector& s) { s.setSearchText("nothing matches"); }, false },
        { "loaded row filtered out",
          [](PresetSelector& s)
          {
              s.setSearchText("zeta");
              auto rows = fixtureRows();
              for (auto& row : rows)
                  row.isCurrent = row.index == 7;
              rows[3].name = "Renamed"; // hidden now, but still selected
              s.setPresetRows(rows);
          },
          true },
    };
    // The right of the status line shows the loaded mark in the accent; the left always carries
    // secondary text, which the next check proves in every case.
    const juce::Rectangle<int> loadedArea { 700, 618, 92, 28 };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PaintedBrowser b(fixtureRows());
        c.setUp(*b.f.selector);
        const auto image = b.render();
        EXPECT_EQ(uitest::countPixelsNear(image, loadedArea, colours().accent, 40) > 5, c.loaded);
        EXPECT_GT(uitest::countPixelsNear(image, { 254, 618, 120, 28 }, colours().textSecondary, 40), 5);
    }
}

/// Presets as a product would list them, for the gallery.
std::vector<PresetRow> galleryRows()
{
    struct Preset
    {
        const char* name;
        const char* category;
        const char* mode;
    };
    const Preset presets[] = {
        { "Mix Bus Glue", "Bus", "Stereo Linked" },
        { "Parallel Drum Smash", "Drums", "L/R" },
        { "Mastering Gentle", "Mastering", "M/S" },
        { "Vocal Control", "Vocal", "Stereo Linked" },
        { "Bass Tightener", "Bass", "Stereo Linked" },
        { "Transient Snap", "Drums", "L/R" },
        { "Wide Air", "Mastering", "M/S" },
        { "Broadcast Loud", "Bus", "Stereo Linked" },
        { "Acoustic Smooth", "Acoustic", "L/R" },
        { "Punchy Kick", "Drums", "Stereo Linked" },
        { "De-Mud", "Bus", "M/S" },
        { "Tape Warmth", "Colour", "Stereo Linked" },
        { "Room Tamer", "Drums", "L/R" },
        { "Podcast Voice", "Vocal", "Stereo Linked" },
        { "Synth Pad Glide", "Synth", "M/S" },
        { "Guitar Bus", "Guitars", "L/R" },
        { "Piano Even", "Keys", "Stereo Linked" },
        { "Final Limit Prep", "Mastering", "M/S" },
    };
    std::vector<PresetRow> rows;
    int index = 0;
    for (const auto& p : presets)
    {
        // index++ numbers the 18 factory rows 0 to 17 in list order, so the user row added after
        // them gets index 18.
        auto row = makeRow(index++, p.name, PresetCategory::Factory, p.category, "Tarvesh");
        row.mode = p.mode;
        row.description = "A starting point for " + juce::String(p.category).toLowerCase() + " material.";
        rows.push_back(row);
    }
    rows[0].isCurrent = true;
    auto mine = makeRow(index, "My Snare Crush", PresetCategory::User, "Drums", "Me");
    mine.mode = "L/R";
    mine.isFavourite = true;
    mine.description = "Hard low band, open top: snare crack with a long tail behind it.";
    mine.tags = { "snare", "parallel", "aggressive" };
    mine.created = "2024-05-02";
    mine.modified = "2024-06-11";
    rows.push_back(mine);
    return rows;
}

TEST(PresetBrowserPaintingTest, GalleryShowsTheOpenBrowser)
{
    {
        SelectorInHost f;
        f.selector->setPresetRows(galleryRows());
        f.selector->setPresetState(0, 19, "Mix Bus Glue");
        f.openBrowser();
        // Index 18 is the user row, so the picture shows its favourite star, tags and description.
        f.selector->setBrowserSelectedPresetIndex(18); // the user row, with tags
        // writeGalleryPicture captures the host and returns false if the picture cannot be
        // written.
        EXPECT_TRUE(uitest::writeGalleryPicture(f.host, "PresetSelector", "browser-open-user-row-selected"));
    }
    {
        SelectorInHost f;
        f.selector->setPresetRows(galleryRows());
        f.selector->setPresetState(0, 19, "Mix Bus Glue");
        f.selector->setBrowserCategoryFilter("Drums");
        f.selector->setSortMode(PresetSortMode::ZToA);
        f.openBrowser();
        // The search is set after opening, so the picture shows the open browser with an empty
        // table and nothing selected.
        f.selector->setSearchText("xyz");
        EXPECT_TRUE(uitest::writeGalleryPicture(f.host, "PresetSelector", "browser-open-no-selection"));
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls
