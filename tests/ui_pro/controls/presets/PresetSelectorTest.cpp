// The preset selector strip: its text, geometry, clicks and painting, where the browser opens,
// and the browser's open, closing and closed states. The lifecycle suite deletes selectors and
// popups from inside their own handlers and callbacks, so it also runs under AddressSanitizer (the
// suite is selected by name in that tree).
#include "ui_pro/controls/presets/PresetSelector.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/controls/presets/PresetSelectorTestSupport.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace presettest;

TEST(PresetSelectorTest, DisplayTextNumbersTheLoadedPresetFromOne)
{
    struct Case
    {
        int index;
        int count;
        const char* expected;
    };
    // Numbers are shown from one and padded to two digits: index 8 gives 09, and index 122 gives
    // 123 with no padding. An index below 0 or not below the count, or a count of 0 or less, shows
    // the no-preset text.
    for (const auto& c :
         { Case { 8, 20, "09  Glue" }, Case { 9, 20, "10  Glue" }, Case { 0, 1, "01  Glue" },
           Case { 122, 200, "123  Glue" }, Case { -1, 0, "--  No Preset" }, Case { 20, 20, "--  No Preset" },
           Case { 0, 0, "--  No Preset" }, Case { 0, -5, "--  No Preset" } })
    {
        SCOPED_TRACE(juce::String(c.index) + " of " + juce::String(c.count));
        PresetSelector selector;
        selector.setPresetState(c.index, c.count, "Glue");
        EXPECT_EQ(selector.getDisplayText(), juce::String(c.expected));
    }

    PresetSelector selector;
    EXPECT_EQ(selector.getDisplayText(), juce::String("--  No Preset"));
    selector.setPresetState(-7, -3, "Name");
    EXPECT_EQ(selector.getCurrentIndex(), -7); // stored as given
    // A negative count is stored as 0, while the index is kept as passed.
    EXPECT_EQ(selector.getPresetCount(), 0);
    EXPECT_EQ(selector.getDisplayName(), juce::String("Name"));
}

TEST(PresetSelectorTest, StripIsSplitIntoInitGapPreviousNameAndNext)
{
    struct Case
    {
        const char* name;
        int width;
        juce::Rectangle<int> init, body, previous, name_, next;
    };
    // At width 286 the init button takes 56 px, an 8 px gap follows, and the 222 px body holds 34
    // px previous and next buttons at its ends with the name's 154 px between. At 40 px the init
    // button takes everything and the body is empty at x 40. A 26 px body gives both arrows the
    // whole body and the name 0 px. A 56 px body fits both 34 px arrows overlapping, with the name
    // 0 px wide at 98.
    const Case cases[] = {
        { "header slot",
          286,
          { 0, 0, 56, 32 },
          { 64, 0, 222, 32 },
          { 64, 0, 34, 32 },
          { 98, 0, 154, 32 },
          { 252, 0, 34, 32 } },
        { "narrower than the init button",
          40,
          { 0, 0, 40, 32 },
          { 40, 0, 0, 32 },
          { 40, 0, 0, 32 },
          { 40, 0, 0, 32 },
          { 40, 0, 0, 32 } },
        { "body of one button",
          90,
          { 0, 0, 56, 32 },
          { 64, 0, 26, 32 },
          { 64, 0, 26, 32 },
          { 90, 0, 0, 32 },
          { 64, 0, 26, 32 } },
        { "body of two buttons",
          120,
          { 0, 0, 56, 32 },
          { 64, 0, 56, 32 },
          { 64, 0, 34, 32 },
          { 98, 0, 0, 32 },
          { 86, 0, 34, 32 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PresetSelector selector;
        selector.setSize(c.width, 32);
        EXPECT_EQ(selector.getInitButtonBounds(), c.init);
        EXPECT_EQ(selector.getSelectorBodyBounds(), c.body);
        EXPECT_EQ(selector.getPreviousButtonBounds(), c.previous);
        EXPECT_EQ(selector.getPresetNameBounds(), c.name_);
        EXPECT_EQ(selector.getNextButtonBounds(), c.next);
    }
}

TEST(PresetSelectorTest, BrowserHangsCentredBelowTheStripInsideTheHost)
{
    struct Case
    {
        const char* name;
        int hostWidth;
        int selectorCentre; // x of the strip's centre in the host
        int expectedX;
    };
    // The 1052 px popup is centred on the strip, so x = centre - 526: a centre of 700 gives 174.
    // It is held 12 px inside the right edge, at most 1672 - 12 - 1052 = 608, and not left of 12.
    // The left limit wins in the 1000 px host, where both cannot hold.
    const Case cases[] = {
        { "centred", 1672, 700, 174 },          { "kept 12 px inside the right edge", 1672, 1257, 608 },
        { "never left of 12", 1672, 300, 12 },  { "narrow host, right", 1000, 850, 12 },
        { "narrow host, left", 1000, 143, 12 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::Component host;
        host.setBounds(0, 0, c.hostWidth, 900);
        // The strip sits in a scaled header 20 px down: its bounds are converted into the host.
        juce::Component header;
        header.setBounds(0, 20, c.hostWidth, 68);
        host.addAndMakeVisible(header);
        PresetSelector selector;
        selector.setBounds(c.selectorCentre - 143, 18, 286, 32);
        header.addAndMakeVisible(selector);

        // The popup host is the top-level host, not the header the selector sits in.
        EXPECT_EQ(selector.getPopupHost(), &host);
        EXPECT_EQ(selector.getSelectorBoundsInHost(), juce::Rectangle<int>(c.selectorCentre - 143, 38, 286, 32));
        // y 78 is the strip's bottom in the host, 38 + 32, plus 8.
        EXPECT_EQ(selector.getBrowserPopupBounds(), juce::Rectangle<int>(c.expectedX, 78, 1052, 660));
    }
}

TEST(PresetSelectorTest, BrowserBoundsFollowTransformsAndUseTheCanvasWithoutAHost)
{
    juce::Component host;
    host.setBounds(0, 0, 1672, 951);
    juce::Component shell;
    shell.setBounds(0, 0, 3344, 1902);
    shell.setTransform(juce::AffineTransform::scale(0.5f));
    host.addAndMakeVisible(shell);
    PresetSelector selector;
    selector.setBounds(1258, 100, 286, 32);
    shell.addAndMakeVisible(selector);
    // The 0.5 scale halves the selector's bounds in the host: 1258, 100, 286, 32 become 629, 50,
    // 143, 16.
    EXPECT_EQ(selector.getSelectorBoundsInHost(), juce::Rectangle<int>(629, 50, 143, 16));
    // The centre 629 + 71.5 minus 526 gives x 174, and y is 50 + 16 + 8 = 74.
    EXPECT_EQ(selector.getBrowserPopupBounds().getPosition(), juce::Point<int>(174, 74));

    // Alone, its parent's coordinates are its own bounds' frame and the canvas is the host width.
    PresetSelector alone;
    alone.setBounds(1257 - 143, 10, 286, 32);
    EXPECT_EQ(alone.getPopupHost(), nullptr);
    EXPECT_EQ(alone.getSelectorBoundsInHost(), alone.getBounds());
    // A centre of 1257 would put x at 731, past 1672 - 12 - 1052 = 608 on the canvas, so x is 608;
    // y is 10 + 32 + 8.
    EXPECT_EQ(alone.getBrowserPopupBounds(), juce::Rectangle<int>(608, 50, 1052, 660));
}

TEST(PresetSelectorTest, PaneRectanglesComeFromTheStyle)
{
    // Fixed rectangles in the popup's coordinates, the same for every selector.
    EXPECT_EQ(PresetSelector::getBrowserTopFilterRowBounds(), juce::Rectangle<int>(16, 18, 984, 38));
    EXPECT_EQ(PresetSelector::getBrowserLeftNavigationBounds(), juce::Rectangle<int>(0, 70, 230, 548));
    EXPECT_EQ(PresetSelector::getBrowserCenterTableBounds(), juce::Rectangle<int>(238, 70, 570, 548));
    EXPECT_EQ(PresetSelector::getBrowserInspectorBounds(), juce::Rectangle<int>(816, 70, 220, 548));
    EXPECT_EQ(PresetSelector::getBrowserPreviewBounds(), juce::Rectangle<int>(834, 154, 186, 74));
    EXPECT_EQ(PresetSelector::getBrowserBottomStatusBounds(), juce::Rectangle<int>(238, 618, 570, 28));
}

TEST(PresetSelectorTest, ReleasesOverInitPreviousAndNextFireTheirCallbacksOnly)
{
    SelectorInHost f;
    uitest::SimulatedMouse mouse(f.host);
    const auto& selector = *f.selector;
    // Init, previous and next each fire their callback on release, while a click in the gap at x
    // 58 fires nothing.
    mouse.click(f.onStrip(selector.getInitButtonBounds()));
    mouse.click(f.onStrip(selector.getPreviousButtonBounds()));
    mouse.click(f.onStrip(selector.getNextButtonBounds()));
    mouse.click(f.onStrip({ 58, 0, 4, 32 })); // the gap
    mouse.press(f.onStrip(selector.getNextButtonBounds()));
    // Pressing on next and releasing over the gap fires nothing: the release has to land on a
    // control.
    mouse.dragTo(f.onStrip({ 58, 0, 4, 32 })); // released over the gap: nothing
    mouse.release();
    EXPECT_EQ(f.events, juce::StringArray({ "init", "previous", "next" }));
    EXPECT_FALSE(selector.isBrowserOpen());
}

TEST(PresetSelectorTest, CursorIsAPointingHandOverTheControlsAndAnArrowOverTheGap)
{
    SelectorInHost f;
    uitest::SimulatedMouse mouse(f.host);
    auto& selector = *f.selector;
    // Before any pointer move, the selector reports the hand cursor.
    EXPECT_EQ(selector.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    struct Spot
    {
        const char* name;
        juce::Rectangle<int> area;
        bool hand;
    };
    mouse.moveTo({ 20.0f, 600.0f }); // start outside, wherever an earlier test left the pointer
    for (const auto& s :
         { Spot { "gap", { 57, 0, 4, 32 }, false }, Spot { "init", selector.getInitButtonBounds(), true },
           Spot { "gap again", { 60, 10, 1, 1 }, false }, Spot { "previous", selector.getPreviousButtonBounds(), true },
           Spot { "name", selector.getPresetNameBounds(), true },
           Spot { "next", selector.getNextButtonBounds(), true } })
    {
        SCOPED_TRACE(s.name);
        mouse.moveTo(f.onStrip(s.area));
        const auto expected = s.hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
        EXPECT_EQ(selector.getMouseCursor(), juce::MouseCursor(expected));
    }
    mouse.moveTo({ 20.0f, 600.0f });
    EXPECT_EQ(selector.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST(PresetSelectorTest, SettersFireNoCallbackAndRepaintWhatTheyShow)
{
    SelectorInHost f;
    auto& selector = *f.selector;
    uitest::RepaintCounter stripRepaints(selector);

    selector.setPresetRows(fixtureRows());
    selector.setActiveCategory(PresetCategory::Factory);
    selector.setBrowserCategoryFilter("Bus");
    selector.setBrowserAuthorFilter("Tarvesh");
    selector.setSearchText("b");
    selector.setSortMode(PresetSortMode::ZToA);
    selector.setBrowserSelectedPresetIndex(3);
    selector.setPreviewImage(juce::Image(juce::Image::ARGB, 8, 8, true));
    EXPECT_EQ(stripRepaints.count(), 0); // nothing of this shows on the strip
    selector.setPresetState(2, 20, "Glue");
    // Setting the same state again still repaints, so two calls give two repaints.
    selector.setPresetState(2, 20, "Glue");
    EXPECT_EQ(stripRepaints.count(), 2);
    // None of the setters fires an owner callback.
    EXPECT_TRUE(f.events.isEmpty());

    // With the browser open, each setter repaints the popup.
    selector.openBrowser();
    f.events.clear();
    auto& popup = *selector.getPopup();
    uitest::RepaintCounter popupRepaints(popup);
    struct Setter
    {
        const char* name;
        std::function<void()> call;
    };
    const Setter setters[] = {
        { "state", [&] { selector.setPresetState(3, 20, "Other"); } },
        { "rows", [&] { selector.setPresetRows(fixtureRows()); } },
        { "collection", [&] { selector.setActiveCategory(PresetCategory::All); } },
        { "category", [&] { selector.setBrowserCategoryFilter({}); } },
        { "author", [&] { selector.setBrowserAuthorFilter({}); } },
        { "search", [&] { selector.setSearchText({}); } },
        { "sort", [&] { selector.setSortMode(PresetSortMode::AToZ); } },
        { "selection", [&] { selector.setBrowserSelectedPresetIndex(7); } },
        { "preview", [&] { selector.setPreviewImage({}); } },
    };
    for (const auto& s : setters)
    {
        SCOPED_TRACE(s.name);
        popupRepaints.reset();
        s.call();
        EXPECT_GE(popupRepaints.count(), 1);
    }
    popupRepaints.reset();
    selector.setBrowserSelectedPresetIndex(-1); // no such row: nothing
    EXPECT_EQ(popupRepaints.count(), 0);
    EXPECT_TRUE(f.events.isEmpty());
}

TEST(PresetSelectorTest, TriggersWithoutCallbacksDoNothing)
{
    PresetSelector selector;
    selector.setPresetRows(fixtureRows());
    // None of these triggers needs a callback set; with the browser closed, they change nothing
    // checked here.
    selector.triggerInit();
    selector.triggerPrevious();
    selector.triggerNext();
    selector.triggerSave();
    selector.triggerSaveAs();
    selector.triggerRename();
    selector.triggerDuplicate();
    selector.triggerDelete();
    selector.triggerImport();
    selector.triggerExport();
    selector.triggerPresetSelection(3);
    selector.openBrowser();
    EXPECT_TRUE(selector.isBrowserOpen());
    selector.triggerPresetSelection(3); // closes even without onPresetSelected
    EXPECT_FALSE(selector.isBrowserOpen());
    // The popup is deleted only when its posted teardown runs.
    uitest::pumpUntil([&selector] { return selector.getPopup() == nullptr; });
    EXPECT_EQ(selector.getPopup(), nullptr);
}

TEST(PresetSelectorTest, StripPaintsInitInTheAccentAndTheNameInPrimaryText)
{
    PresetSelector selector;
    selector.setSize(286, 32);
    selector.setPresetState(8, 20, "Mix Bus Glue");
    const auto image = uitest::renderComponent(selector);
    const auto& colours = style::colors();

    // Over ten accent pixels show in the init button and none in the body, while the name is drawn
    // in primary text and the arrows in secondary text.
    EXPECT_GT(uitest::countPixelsNear(image, selector.getInitButtonBounds(), colours.accent, 40), 10);
    EXPECT_EQ(uitest::countPixelsNear(image, selector.getSelectorBodyBounds(), colours.accent, 40), 0);
    EXPECT_GT(uitest::countPixelsNear(image, selector.getPresetNameBounds(), colours.textPrimary, 40), 10);
    EXPECT_GT(uitest::countPixelsNear(image, selector.getPreviousButtonBounds().reduced(4), colours.textSecondary, 40),
              2);
    // The dividers run from y 2 to height - 2 beside both arrow buttons.
    for (const int x : { 98, 252 })
    {
        SCOPED_TRACE(x);
        EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, x, 16), colours.border, 2));
        EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, x, 2), colours.border, 2));
        // y 30 is height - 2, just past the end of the divider.
        EXPECT_FALSE(uitest::coloursMatch(uitest::pixelAt(image, x, 30), colours.border, 2));
    }
    // The gap stays clear.
    EXPECT_TRUE(uitest::isBlank(image.getClippedImage({ 57, 0, 6, 32 })));

    PresetSelector tiny;
    tiny.setSize(40, 32);
    EXPECT_FALSE(uitest::isBlank(uitest::renderComponent(tiny))); // only the init button, no crash
}

TEST(PresetSelectorTest, GalleryShowsTheStrip)
{
    struct State
    {
        const char* name;
        int index;
        int count;
        const char* presetName;
    };
    for (const auto& s : { State { "loaded-preset", 8, 20, "Mix Bus Glue" }, State { "no-preset", -1, 0, "" },
                           State { "long-name", 11, 20, "Parallel Drum Smash With A Very Long Name" } })
    {
        PresetSelector selector;
        selector.setSize(286, 32);
        selector.setPresetState(s.index, s.count, s.presetName);
        // Each state is written out as a named gallery image of the strip on the dark backdrop.
        EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(selector), "PresetSelector",
                                              juce::String("strip-") + s.name));
    }
}

// The browser's open, closing and closed states.

using PresetSelectorLifecycle = ::testing::Test;

TEST(PresetSelectorLifecycle, ClickingTheNameOpensAndClickingAgainClosesAtOnce)
{
    SelectorInHost f;
    f.selector->setPresetRows(fixtureRows());
    uitest::SimulatedMouse mouse(f.host);
    // Clicking the name requests a refresh and then opens the browser, giving refresh, then
    // opened.
    const auto name = f.onStrip(f.selector->getPresetNameBounds());

    mouse.click(name);
    ASSERT_TRUE(f.selector->isBrowserOpen());
    auto* popup = f.selector->getPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParentComponent(), &f.host);
    EXPECT_EQ(popup->getBounds(), juce::Rectangle<int>(12, 58, 1052, 660));
    EXPECT_TRUE(popup->isVisible());
    // Always on top and wanting keyboard focus, the popup sits over the host's other children and
    // takes keys.
    EXPECT_TRUE(popup->isAlwaysOnTop());
    EXPECT_TRUE(popup->getWantsKeyboardFocus());
    EXPECT_EQ(f.events, juce::StringArray({ "refresh", "opened" }));

    // A second click on the name closes at once: the popup is gone and the host is back to one
    // child, while the closed event comes only after messages run.
    mouse.click(name);
    EXPECT_FALSE(f.selector->isBrowserOpen());
    EXPECT_EQ(f.selector->getPopup(), nullptr);
    EXPECT_EQ(f.host.getNumChildComponents(), 1);
    uitest::pumpMessages(30);
    EXPECT_EQ(f.events, juce::StringArray({ "refresh", "opened", "closed" }));
}

TEST(PresetSelectorLifecycle, EscapeHidesThePopupAndClosesWhenThePostedCallRuns)
{
    SelectorInHost f;
    auto& popup = f.openBrowser();
    const juce::Component::SafePointer<juce::Component> safePopup(&popup);

    // Escape is consumed; the popup is hidden but kept until the posted teardown deletes it and
    // fires closed.
    EXPECT_TRUE(uitest::pressKey(popup, juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(f.selector->isBrowserOpen());
    EXPECT_EQ(f.selector->getPopup(), &popup); // hidden, waiting for its teardown
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(f.count("closed"), 0);

    ASSERT_TRUE(uitest::pumpUntil([&f] { return f.count("closed") > 0; }));
    // Once closed has fired, the popup has been deleted, as the SafePointer shows.
    EXPECT_EQ(safePopup, nullptr);
    EXPECT_EQ(f.selector->getPopup(), nullptr);
    uitest::pumpMessages(30);
    EXPECT_EQ(f.count("closed"), 1);
}

TEST(PresetSelectorLifecycle, ReopeningBeforeTheTeardownKeepsThePopupAndFiresNoClose)
{
    SelectorInHost f;
    f.selector->setPresetRows(fixtureRows());
    uitest::SimulatedMouse mouse(f.host);
    mouse.click(f.onStrip(f.selector->getPresetNameBounds()));
    auto* popup = f.selector->getPopup();
    ASSERT_NE(popup, nullptr);
    // LOAD loads the selection and starts a deferred close that leaves the popup hidden.
    popup->triggerAction("LOAD");
    EXPECT_FALSE(f.selector->isBrowserOpen());

    // Reopening while the teardown is pending reuses that popup. The pending teardown then does
    // nothing, and no closed event appears after pumping.
    mouse.click(f.onStrip(f.selector->getPresetNameBounds()));
    EXPECT_TRUE(f.selector->isBrowserOpen());
    EXPECT_EQ(f.selector->getPopup(), popup); // the same popup, shown again
    EXPECT_TRUE(popup->isVisible());
    uitest::pumpMessages(50);
    EXPECT_EQ(f.selector->getPopup(), popup);
    EXPECT_EQ(f.events, juce::StringArray({ "refresh", "opened", "selected 1", "refresh", "opened" }));
}

TEST(PresetSelectorLifecycle, ClosingTwiceOrClosingAClosedBrowserFiresOneCloseAtMost)
{
    SelectorInHost f;
    // Closing when nothing is open fires nothing, whether immediate or deferred.
    f.selector->closeBrowser();
    f.selector->closeBrowserDeferred();
    uitest::pumpMessages(30);
    EXPECT_TRUE(f.events.isEmpty());

    auto& popup = f.openBrowser();
    f.selector->closeBrowserDeferred();
    uitest::pressKey(popup, juce::KeyPress(juce::KeyPress::escapeKey)); // still there, hidden
    f.selector->closeBrowser();                                         // the hidden popup goes at once, silently
    EXPECT_EQ(f.selector->getPopup(), nullptr);
    EXPECT_EQ(f.count("closed"), 0);
    uitest::pumpMessages(50);
    EXPECT_EQ(f.count("closed"), 1); // from the first deferred close only
}

TEST(PresetSelectorLifecycle, DestroyingTheSelectorWithTheBrowserOpenFiresOneClose)
{
    SelectorInHost f;
    f.openBrowser();
    const juce::Component::SafePointer<juce::Component> popup(f.selector->getPopup());
    // Deleting the selector deletes the open popup and fires closed at once, within the reset, so
    // later pumping adds no second close.
    f.selector.reset();
    EXPECT_EQ(popup, nullptr);
    EXPECT_EQ(f.host.getNumChildComponents(), 1);
    EXPECT_EQ(f.count("closed"), 1);
    uitest::pumpMessages(30);
    EXPECT_EQ(f.count("closed"), 1);
}

TEST(PresetSelectorLifecycle, DestroyingTheSelectorWhileClosingIsSafeAndSilent)
{
    SelectorInHost f;
    f.selector->setPresetRows(fixtureRows());
    auto& popup = f.openBrowser();
    const juce::Component::SafePointer<juce::Component> safePopup(&popup);
    uitest::pressKey(popup, juce::KeyPress(juce::KeyPress::returnKey)); // loads the selection
    EXPECT_FALSE(f.selector->isBrowserOpen());
    // Deleting the selector while the load's close is pending removes the hidden popup, and the
    // pending teardown fires no closed event.
    f.selector.reset();
    EXPECT_EQ(safePopup, nullptr);
    uitest::pumpMessages(50); // the posted teardown finds no selector
    EXPECT_EQ(f.events, juce::StringArray({ "refresh", "opened", "selected 1" }));
}

TEST(PresetSelectorLifecycle, AnOwnerThatPushesNewRowsWhenAPresetIsChosen)
{
    SelectorInHost f;
    f.selector->setPresetRows(numberedRows(20));
    // The callback swaps the twenty rows for five inside the selection call, so the selector must
    // finish the load with the new list already in place.
    f.selector->onPresetSelected = [&f](int index)
    {
        f.events.add("selected " + juce::String(index));
        // The product reloads its list, marking the chosen preset current.
        auto rows = presettest::numberedRows(5);
        rows[2].isCurrent = true;
        f.selector->setPresetRows(rows);
        // Index 12 is not below the new count of 5, so the strip shows the no-preset text.
        f.selector->setPresetState(index, 5, "Chosen");
    };
    uitest::SimulatedMouse mouse(f.host);
    mouse.click(f.onStrip(f.selector->getPresetNameBounds()));
    auto* popup = f.selector->getPopup();
    ASSERT_NE(popup, nullptr);
    mouse.doubleClick(f.onPopup(BrowserPopup::getPageRowBounds(12)));
    EXPECT_EQ(f.count("selected 12"), 1);
    EXPECT_FALSE(f.selector->isBrowserOpen());
    EXPECT_EQ(f.selector->getPresetRows().size(), 5u);
    ASSERT_TRUE(uitest::pumpUntil([&f] { return f.count("closed") == 1; }));
    EXPECT_EQ(f.selector->getPopup(), nullptr);

    // Return and LOAD take the same road.
    f.selector->openBrowser();
    // The reopened browser's selection is row 2, the row the callback marked current, so Return
    // loads 2.
    uitest::pressKey(*f.selector->getPopup(), juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(f.count("selected 12"), 1);
    EXPECT_EQ(f.count("selected 2"), 1);
    f.selector->openBrowser();
    f.selector->getPopup()->triggerAction("LOAD");
    EXPECT_EQ(f.count("selected 2"), 2);
    // Three openings give three closed events once messages run.
    ASSERT_TRUE(uitest::pumpUntil([&f] { return f.count("closed") == 3; }));
}

TEST(PresetSelectorLifecycle, CallbacksThatDeleteTheSelectorAreSafe)
{
    struct Case
    {
        const char* name;
        std::function<void(SelectorInHost&, uitest::SimulatedMouse&)> act;
    };
    // Each case deletes the selector from inside a callback fired by a click or a key. The test
    // then expects the pointer to be null and the host left with one child after posted calls run.
    const Case cases[] = {
        { "on refresh",
          [](SelectorInHost& f, uitest::SimulatedMouse& mouse)
          {
              f.selector->onRefreshRequested = [&f] { f.selector.reset(); };
              // (98, 0, 154, 32) is the name area at width 286, so this click opens the browser
              // and fires the refresh callback first.
              mouse.click(f.onStrip({ 98, 0, 154, 32 }));
          } },
        { "on a preset chosen by double click",
          [](SelectorInHost& f, uitest::SimulatedMouse& mouse)
          {
              f.selector->onPresetSelected = [&f](int) { f.selector.reset(); };
              f.openBrowser();
              mouse.doubleClick(f.onPopup(BrowserPopup::getPageRowBounds(0)));
          } },
        { "on a preset chosen by Return",
          [](SelectorInHost& f, uitest::SimulatedMouse&)
          {
              f.selector->onPresetSelected = [&f](int) { f.selector.reset(); };
              uitest::pressKey(f.openBrowser(), juce::KeyPress(juce::KeyPress::returnKey));
          } },
        { "on SAVE AS",
          [](SelectorInHost& f, uitest::SimulatedMouse& mouse)
          {
              f.selector->onSaveAs = [&f] { f.selector.reset(); };
              f.openBrowser();
              mouse.click(f.onPopup(BrowserPopup::getActionButtonBounds(BrowserPopup::Action::SaveAs)));
          } },
        { "on init",
          [](SelectorInHost& f, uitest::SimulatedMouse& mouse)
          {
              f.selector->onInit = [&f] { f.selector.reset(); };
              // (0, 0, 56, 32) is the init button.
              mouse.click(f.onStrip({ 0, 0, 56, 32 }));
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SelectorInHost f;
        f.selector->setPresetRows(fixtureRows());
        uitest::SimulatedMouse mouse(f.host);
        c.act(f, mouse);
        EXPECT_EQ(f.selector, nullptr);
        uitest::pumpMessages(30);
        EXPECT_EQ(f.host.getNumChildComponents(), 1);
    }
}

TEST(PresetSelectorLifecycle, WithoutAParentThePopupLivesInsideTheSelector)
{
    PresetSelector selector;
    selector.setBounds(0, 0, 286, 32);
    selector.openBrowser();
    auto* popup = selector.getPopup();
    ASSERT_NE(popup, nullptr);
    // With no parent, the selector holds the popup as its own child.
    EXPECT_EQ(popup->getParentComponent(), &selector);
    // With no host, x clamps to 12, since the strip's centre of 143 minus 526 is negative, and y
    // is 32 + 8.
    EXPECT_EQ(popup->getBounds(), juce::Rectangle<int>(12, 40, 1052, 660)); // the canvas as host
    selector.closeBrowser();
    // closeBrowser removes the popup at once, leaving the selector with no children.
    EXPECT_EQ(selector.getNumChildComponents(), 0);
}

} // namespace
} // namespace tarvesh::ui_pro::controls
