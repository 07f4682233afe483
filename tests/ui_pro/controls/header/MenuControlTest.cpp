/*
 * Exercises MenuControl through its public members and through MenuInHost, which places the button
 * in a 720 x 600 host filled with one entry of each kind and counts choices, opens and closes. The
 * tests cover how setItems normalises labels and which entries may be triggered. They check how
 * the owner's callback answer keeps or closes the popup, how the popup is created, parented and
 * destroyed, and how the scale factor is clamped and rounded. They also check where the panel is
 * placed in host coordinates and what the button paints in each state. Several tests read internal
 * fields such as menuOpen, popup and uiScaleFactor directly.
 */
#include "ui_pro/controls/header/MenuControl.h"

#include "ui_pro/controls/header/MenuControlPopup.h"
#include "ui_pro/controls/HeaderControlTestSupport.h"
#include "ui_pro/controls/header/MenuTestSupport.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using menutest::entry;
using menutest::MenuInHost;
using uitest::pixelAt;

TEST(MenuControlTest, ANewMenuIsAClosedButtonAtTheStyleSize)
{
    MenuControl menu;
    // A new control takes the 38 x 32 size from the style sheet at the origin, and its canonical
    // bounds and button bounds equal that rectangle.
    EXPECT_EQ(menu.getBounds(), juce::Rectangle<int>(0, 0, 38, 32));
    EXPECT_EQ(menu.getCanonicalBounds(), juce::Rectangle<int>(0, 0, 38, 32));
    EXPECT_EQ(menu.getButtonBounds(), juce::Rectangle<int>(0, 0, 38, 32));
    EXPECT_TRUE(menu.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_FALSE(menu.menuOpen);
    EXPECT_EQ(menu.popup, nullptr);
    EXPECT_TRUE(menu.items.empty());
    EXPECT_FLOAT_EQ(menu.uiScaleFactor, 1.0f);
    // With no parent there is no host to put a popup in, so getPopupHost returns null.
    EXPECT_EQ(menu.getPopupHost(), nullptr);
}

TEST(MenuControlTest, SetItemsTrimsLabelsAndNamesUnlabelledChoosableEntries)
{
    struct Case
    {
        const char* name;
        MenuItemKind kind;
        const char* label;
        const char* shown;
    };
    // Action, Link and Toggle entries whose label trims to nothing are shown as Untitled.
    // Separator, Header and Info entries end with an empty label instead. A padded label, even one
    // ending in a newline, is trimmed at both ends.
    const Case cases[] = {
        { "action of spaces", MenuItemKind::Action, "   ", "Untitled" },
        { "empty link", MenuItemKind::Link, "", "Untitled" },
        { "empty toggle", MenuItemKind::Toggle, "\t", "Untitled" },
        { "separator", MenuItemKind::Separator, "", "" },
        { "header of spaces", MenuItemKind::Header, "  ", "" },
        { "info", MenuItemKind::Info, "", "" },
        { "padded action", MenuItemKind::Action, "  Reset to Init \n", "Reset to Init" },
    };
    std::vector<MenuItem> items;
    for (const auto& c : cases)
    {
        // The padded id, description and url would change if setItems trimmed those fields too, so
        // they show that only the label is rewritten.
        items.push_back(entry(" id ", c.kind, c.label, " description "));
        items.back().url = " url ";
    }

    MenuControl menu;
    menu.setItems(items);
    ASSERT_EQ(menu.items.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(menu.items[i].label, juce::String(cases[i].shown));
        // Nothing else is touched.
        EXPECT_EQ(menu.items[i].id, juce::String(" id "));
        EXPECT_EQ(menu.items[i].description, juce::String(" description "));
        EXPECT_EQ(menu.items[i].url, juce::String(" url "));
        EXPECT_EQ(menu.items[i].kind, cases[i].kind);
    }
}

TEST(MenuControlTest, OnlyEnabledChoosableEntriesWithAnIdAndAnAddressCanBeTriggered)
{
    MenuInHost f;
    auto& menu = *f.menu;
    struct Case
    {
        int index;
        bool choosable;
    };
    using namespace menutest;
    // Each case pairs an entry index with whether it may be triggered. Headers, separators and
    // info rows never can, and neither can disabled entries, a whitespace-only id or a link whose
    // address is only spaces. The indices -1 and kEntryCount lie outside the list and must be
    // refused.
    for (const auto c : { Case { kHeader, false }, Case { kReset, true }, Case { kHelpChecked, true },
                          Case { kLongToggle, true }, Case { kManualLink, true }, Case { kSeparator, false },
                          Case { kVersionInfo, false }, Case { kDisabledAction, false },
                          Case { kBlankIdAction, false }, Case { kDeleteAction, true },
                          Case { kDisabledDeleteAction, false }, Case { kBlankUrlLink, false }, Case { -1, false },
                          Case { kEntryCount, false } })
    {
        SCOPED_TRACE(c.index);
        f.chosen.clear();
        // canActivate takes an item rather than an index, so it is asked only for indices inside
        // the list; the two out-of-range cases test triggerItemAt alone.
        if (c.index >= 0 && c.index < kEntryCount)
        {
            EXPECT_EQ(menu.canActivate(menu.items[static_cast<size_t>(c.index)]), c.choosable);
        }
        EXPECT_EQ(menu.triggerItemAt(c.index), c.choosable);
        // A refused trigger must not reach onItemTriggered. Clearing chosen on each pass makes
        // this a count for the one case.
        EXPECT_EQ(f.chosen.size(), c.choosable ? 1u : 0u);
    }

    // triggerItem finds the entry by id and then goes through the same checks as triggerItemAt;
    // the fixture's callback records the id it receives.
    EXPECT_TRUE(menu.triggerItem("manual"));
    EXPECT_EQ(f.chosen.back(), juce::String("manual"));
    EXPECT_FALSE(menu.triggerItem("Manual")); // ids match exactly
    EXPECT_FALSE(menu.triggerItem("nothing"));
}

TEST(MenuControlTest, WithoutACallbackNothingIsChosenAndTheMenuStaysOpen)
{
    MenuInHost f;
    f.menu->onItemTriggered = nullptr;
    // With no onItemTriggered, triggerItemAt reports false even for a choosable entry, and the
    // open popup is left as it was.
    f.menu->openMenu();
    EXPECT_FALSE(f.menu->triggerItemAt(menutest::kReset));
    EXPECT_TRUE(f.menu->menuOpen);
    EXPECT_EQ(f.closed, 0);
}

TEST(MenuControlTest, TheCallbacksAnswerDecidesWhetherTheMenuStaysOpen)
{
    MenuInHost f;
    f.menu->openMenu();
    EXPECT_EQ(f.opened, 1);

    {
        // Keeping the same popup object and repainting it exactly once shows that a choice the
        // owner keeps open is redrawn in place rather than rebuilt.
        const auto* popupBefore = f.menu->popup.get();
        uitest::RepaintCounter popupRepaints(*f.menu->popup);
        EXPECT_TRUE(f.menu->triggerItemAt(menutest::kReset));
        EXPECT_TRUE(f.menu->menuOpen);
        EXPECT_EQ(f.menu->popup.get(), popupBefore);
        EXPECT_EQ(popupRepaints.count(), 1);
        EXPECT_EQ(f.closed, 0);
    }

    // The fixture's callback returns keepOpen, so false now makes the menu close after the choice
    // and call onClosed.
    f.keepOpen = false;
    EXPECT_TRUE(f.menu->triggerItemAt(menutest::kReset));
    EXPECT_FALSE(f.menu->menuOpen);
    EXPECT_EQ(f.menu->popup, nullptr);
    EXPECT_EQ(f.closed, 1);

    // Closed, a choice still reaches the owner and closes nothing twice.
    EXPECT_TRUE(f.menu->triggerItemAt(menutest::kReset));
    EXPECT_EQ(f.closed, 1);
    // Three choices reached the owner: kept open, then closing, then one made while already
    // closed.
    EXPECT_EQ(f.chosen.size(), 3u);
}

TEST(MenuControlTest, TheCallbackGetsACopyEvenWhenItReplacesTheEntries)
{
    MenuInHost f;
    MenuItem seen;
    // setItems inside the callback replaces the list the chosen entry came from. The item passed
    // in must still read as the manual link afterwards.
    f.menu->onItemTriggered = [&](const MenuItem& item)
    {
        f.menu->setItems({ entry("other", MenuItemKind::Action, "Other") });
        seen = item; // still the chosen entry, not the replaced one
        return true;
    };
    EXPECT_TRUE(f.menu->triggerItemAt(menutest::kManualLink));
    EXPECT_EQ(seen.id, juce::String("manual"));
    EXPECT_EQ(seen.url, juce::String("https://example.com/manual"));
}

TEST(MenuControlTest, ACallbackThatDeletesTheMenuIsSafe)
{
    MenuInHost f;
    f.menu->openMenu();
    // The callback clears onClosed first, so the fixture's counter is not called while the menu
    // goes away, and then destroys the menu. triggerItemAt still returns true, and the fixture
    // destructor then skips the null pointer.
    f.menu->onItemTriggered = [&f](const MenuItem&)
    {
        f.menu->onClosed = nullptr;
        f.menu.reset();
        return false;
    };
    EXPECT_TRUE(f.menu->triggerItemAt(menutest::kReset));
    EXPECT_EQ(f.menu, nullptr);
}

TEST(MenuControlTest, OpeningAndClosingManageThePopupAndCallBackOnce)
{
    MenuInHost f;
    auto& menu = *f.menu;

    // A second setMenuOpen(true) must not build another popup or call onOpened again.
    menu.setMenuOpen(true);
    menu.setMenuOpen(true);
    EXPECT_TRUE(menu.menuOpen);
    ASSERT_NE(menu.popup, nullptr);
    EXPECT_EQ(f.opened, 1);
    // The popup is a child of the host and fills it. It is added last so it sits above the other
    // children, and it takes keyboard focus and clicks for itself and its children.
    EXPECT_EQ(menu.popup->getParentComponent(), &f.host);
    EXPECT_EQ(menu.popup->getBounds(), f.host.getLocalBounds());
    EXPECT_EQ(f.host.getIndexOfChildComponent(menu.popup.get()), f.host.getNumChildComponents() - 1);
    EXPECT_TRUE(menu.popup->isVisible());
    EXPECT_TRUE(menu.popup->getWantsKeyboardFocus());
    bool clicksOnSelf = false;
    bool clicksOnChildren = false;
    menu.popup->getInterceptsMouseClicks(clicksOnSelf, clicksOnChildren);
    EXPECT_TRUE(clicksOnSelf);
    EXPECT_TRUE(clicksOnChildren);

    // toggleMenu closes the open menu, so the following setMenuOpen(false) does nothing: onClosed
    // fires once, and only the button is left in the host.
    menu.toggleMenu();
    menu.setMenuOpen(false);
    EXPECT_FALSE(menu.menuOpen);
    EXPECT_EQ(menu.popup, nullptr);
    EXPECT_EQ(f.host.getNumChildComponents(), 1);
    EXPECT_EQ(f.closed, 1);

    // The popup is fresh each time, so no hover survives a close.
    menu.triggerToggleMenu();
    menu.popup->hoveredIndex = menutest::kReset;
    menu.closeMenu();
    menu.openMenu();
    EXPECT_EQ(menu.popup->hoveredIndex, -1);
    EXPECT_EQ(f.opened, 3);
    EXPECT_EQ(f.closed, 2);
}

TEST(MenuControlTest, AnEmptyListClosesAnOpenMenuAndOtherListsRepaintThePopup)
{
    MenuInHost f;
    f.menu->openMenu();
    {
        uitest::RepaintCounter popupRepaints(*f.menu->popup);
        // A non-empty list given to an open menu keeps it open and repaints the popup exactly
        // once.
        f.menu->setItems({ entry("one", MenuItemKind::Action, "One") });
        EXPECT_EQ(popupRepaints.count(), 1);
    }
    EXPECT_TRUE(f.menu->menuOpen);

    // An empty list closes the open menu, which calls onClosed.
    f.menu->setItems({});
    EXPECT_FALSE(f.menu->menuOpen);
    EXPECT_EQ(f.closed, 1);

    // An empty menu still opens, as a panel of minimum height.
    f.menu->openMenu();
    EXPECT_TRUE(f.menu->menuOpen);
    // Zero rows need less than the minimum, so the panel takes the 220 px minimum, the same height
    // a one-row list gets in the placement test.
    EXPECT_EQ(f.menu->getMenuPopupBounds().getHeight(), 220);
}

TEST(MenuControlTest, DestroyingAnOpenMenuCallsOnClosedAndRemovesThePopup)
{
    int closed = 0;
    juce::Component host;
    host.setBounds(0, 0, 600, 400);
    {
        MenuControl menu;
        host.addAndMakeVisible(menu);
        menu.onClosed = [&closed] { ++closed; };
        menu.openMenu();
        EXPECT_EQ(host.getNumChildComponents(), 2);
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host.getNumChildComponents(), 0);
}

TEST(MenuControlTest, TheScaleFactorIsSanitizedAndSmallChangesAreIgnored)
{
    struct Case
    {
        const char* name;
        float given;
        float stored;
    };
    // Non-finite values fall back to 1, and finite values are clamped to the range 0.25 to 4.
    const Case cases[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { "infinity", std::numeric_limits<float>::infinity(), 1.0f },
        { "too small", 0.1f, 0.25f },
        { "too large", 10.0f, 4.0f },
        { "in range", 1.75f, 1.75f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MenuControl menu;
        // Setting 2 first shows that NaN and infinity really reset the factor to 1 instead of
        // being ignored and leaving the previous value.
        menu.setUiScaleFactor(2.0f);
        menu.setUiScaleFactor(c.given);
        EXPECT_FLOAT_EQ(menu.uiScaleFactor, c.stored);
    }

    MenuInHost f;
    f.menu->openMenu();
    uitest::RepaintCounter buttonRepaints(*f.menu);
    uitest::RepaintCounter popupRepaints(*f.menu->popup);
    // 1.0009 differs from the current 1 by less than the control's change threshold, so it is
    // dropped and nothing repaints. 0.5 is a real change and repaints both the button and the open
    // popup once.
    f.menu->setUiScaleFactor(1.0009f);
    EXPECT_FLOAT_EQ(f.menu->uiScaleFactor, 1.0f);
    EXPECT_EQ(buttonRepaints.count() + popupRepaints.count(), 0);
    f.menu->setUiScaleFactor(0.5f);
    EXPECT_EQ(buttonRepaints.count(), 1);
    EXPECT_EQ(popupRepaints.count(), 1);
}

TEST(MenuControlTest, ScaledMetricsRoundHalvesToEven)
{
    MenuControl menu;
    // scaledMetric multiplies by the scale factor and rounds exact halves to the nearest even
    // integer, so 4.5 and 3.5 both give 4.
    menu.setUiScaleFactor(0.25f);
    EXPECT_EQ(menu.scaledMetric(18), 4); // 4.5
    EXPECT_EQ(menu.scaledMetric(10), 2); // 2.5
    EXPECT_EQ(menu.scaledMetric(14), 4); // 3.5
    menu.setUiScaleFactor(1.5f);
    EXPECT_EQ(menu.scaledMetric(7), 10); // 10.5
    EXPECT_EQ(menu.scaledMetric(9), 14); // 13.5
}

TEST(MenuControlTest, ThePanelHangsRightAlignedBelowTheButtonWithinTheHostMargins)
{
    MenuControl menu;
    menu.setItems({ entry("a", MenuItemKind::Action, "A") });
    const juce::Rectangle<int> host { 0, 0, 1000, 700 };
    struct Case
    {
        const char* name;
        juce::Rectangle<int> button;
        juce::Rectangle<int> host;
        juce::Rectangle<int> panel;
    };
    // The panel is 440 x 220 with its right edge on the button's and its top 8 px below it. Button
    // (900, 20, 38, 32) gives x = 938 - 440 = 498 and y = 20 + 32 + 8 = 60. A 12 px host margin
    // clamps it: x 100 would give -302 and becomes 12; x 980 becomes 1000 - 12 - 440 = 548; y 600
    // becomes 700 - 12 - 220 = 468. When the host is too small, the left and top margins win.
    const Case cases[] = {
        { "below, right edges aligned", { 900, 20, 38, 32 }, host, { 498, 60, 440, 220 } },
        { "kept off the left edge", { 100, 20, 38, 32 }, host, { 12, 60, 440, 220 } },
        { "kept off the right edge", { 980, 20, 38, 32 }, host, { 548, 60, 440, 220 } },
        { "kept off the bottom", { 900, 600, 38, 32 }, host, { 498, 468, 440, 220 } },
        { "host narrower than the panel", { 262, 20, 38, 32 }, { 0, 0, 300, 700 }, { 12, 60, 440, 220 } },
        { "host shorter than the panel", { 900, 20, 38, 32 }, { 0, 0, 1000, 200 }, { 498, 60, 440, 220 } },
        { "host away from the origin", { 900, 20, 38, 32 }, { 600, 0, 400, 700 }, { 612, 60, 440, 220 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // For the offset host, 498 lies left of 600 + 12, so the panel is moved to x 612.
        EXPECT_EQ(menu.getMenuPopupBoundsForButton(c.button, c.host), c.panel);
    }
}

TEST(MenuControlTest, ThePanelGrowsWithItsRowsUpToItsMaximumHeight)
{
    MenuControl menu;
    const juce::Rectangle<int> button { 900, 20, 38, 32 };
    const juce::Rectangle<int> host { 0, 0, 1000, 900 };

    std::vector<MenuItem> items(6, entry("a", MenuItemKind::Action, "A"));
    menu.setItems(items);
    // Each action row is 42 px and the padding adds 16 px, so six rows give 268 px. That is above
    // the 220 px minimum, and the panel takes it unchanged.
    EXPECT_EQ(menu.getPopupContentHeight(), 16 + 6 * 42);
    EXPECT_EQ(menu.getMenuPopupBoundsForButton(button, host).getHeight(), 268);

    items.resize(20, entry("a", MenuItemKind::Action, "A"));
    menu.setItems(items);
    // Twenty rows need 16 + 840 = 856 px. About 828 px fit below y 60 with the 12 px margin, so
    // the 620 px cap is what limits the panel here.
    EXPECT_EQ(menu.getMenuPopupBoundsForButton(button, host).getHeight(), 620);
}

TEST(MenuControlTest, TheButtonIsFoundInTheHostThroughScaledParents)
{
    juce::Component host;
    juce::Component shell;
    MenuControl menu;
    host.setBounds(0, 0, 1200, 800);
    shell.setBounds(100, 50, 1000, 700);
    menu.setTopLeftPosition(300, 10);
    host.addAndMakeVisible(shell);
    shell.addAndMakeVisible(menu);

    // getPopupHost walks past shell to the top-level component.
    EXPECT_EQ(menu.getPopupHost(), &host);
    // Position (300, 10) inside shell at (100, 50) gives (400, 60) in host coordinates.
    EXPECT_EQ(menu.getButtonBoundsInHost(), juce::Rectangle<int>(400, 60, 38, 32));

    // The transform acts on the shell's placement in the host too, so the whole (400, 60, 38, 32)
    // rectangle halves. The panel then gets y = 30 + 16 + 8 = 54, and x = 219 - 440 is clamped to
    // 12.
    shell.setTransform(juce::AffineTransform::scale(0.5f));
    EXPECT_EQ(menu.getButtonBoundsInHost(), juce::Rectangle<int>(200, 30, 19, 16));
    // The panel hangs below the scaled button in the host, right edges aligned.
    EXPECT_EQ(menu.getMenuPopupBounds(), juce::Rectangle<int>(12, 54, 440, 220));

    // A control directly in the top-level component needs no conversion.
    MenuControl direct;
    direct.setTopLeftPosition(700, 20);
    host.addAndMakeVisible(direct);
    EXPECT_EQ(direct.getButtonBoundsInHost(), juce::Rectangle<int>(700, 20, 38, 32));
}

TEST(MenuControlTest, WithoutAParentThePopupLivesInTheControlAndThePanelInTheCanvas)
{
    MenuControl menu;
    menu.setTopLeftPosition(1620, 18);
    // The panel is placed from the control's own bounds. The right edge 1620 + 38 = 1658, minus
    // 440, gives 1218, and 18 + 32 + 8 gives 58, with no clamping at these numbers.
    EXPECT_EQ(menu.getMenuPopupBounds(), juce::Rectangle<int>(1218, 58, 440, 220));

    menu.openMenu();
    ASSERT_NE(menu.popup, nullptr);
    // With no host, the popup becomes a child of the control and fills the control's local bounds.
    EXPECT_EQ(menu.popup->getParentComponent(), &menu);
    EXPECT_EQ(menu.popup->getBounds(), menu.getLocalBounds());
}

TEST(MenuControlTest, ClickingTheButtonOpensTheMenuWithAnyMouseButton)
{
    MenuInHost f;
    uitest::SimulatedMouse mouse(f.host);

    // (689, 28) lies inside the button, which the fixture places at (670, 12). A press that is
    // dragged off before release must not open the menu.
    mouse.press({ 689.0f, 28.0f });
    mouse.dragTo({ 600.0f, 28.0f });
    mouse.release(); // released outside the button
    EXPECT_FALSE(f.menu->menuOpen);

    // A right-button click opens the menu as well, and onOpened is called once.
    mouse.click({ 689.0f, 28.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE(f.menu->menuOpen);
    EXPECT_EQ(f.opened, 1);
}

TEST(MenuControlTest, TheButtonLightsWhileHoveredAndGlowsWhileOpen)
{
    MenuInHost f;
    uitest::SimulatedMouse mouse(f.host);
    const auto& look = style::menuControl();
    // The three bars start at (11, 9), (11, 15) and (11, 21).
    const auto barColour = [&f](int bar) { return pixelAt(uitest::renderComponent(*f.menu), 19, 9 + 6 * bar); };

    // (10, 10) is far from the button, so the first render is unhovered.
    mouse.moveTo({ 10.0f, 10.0f });
    const auto idle = uitest::renderComponent(*f.menu);
    for (int bar = 0; bar < 3; ++bar)
        EXPECT_EQ(barColour(bar), look.iconColour);
    EXPECT_EQ(pixelAt(idle, 19, 12), pixelAt(idle, 19, 18)); // between the bars: the panel

    mouse.moveTo({ 689.0f, 28.0f });
    EXPECT_TRUE(f.menu->buttonHovered);
    const auto hovered = uitest::renderComponent(*f.menu);
    // The hover fill brightens the background at (5, 16), left of the bars.
    EXPECT_GT(pixelAt(hovered, 5, 16).getPerceivedBrightness(), pixelAt(idle, 5, 16).getPerceivedBrightness());
    mouse.moveTo({ 10.0f, 10.0f });
    EXPECT_FALSE(f.menu->buttonHovered);

    f.menu->openMenu();
    const auto open = uitest::renderComponent(*f.menu);
    // While the menu is open the bars take the accent colour, and the fill and an outline stay
    // drawn.
    EXPECT_EQ(barColour(0), look.accent);
    EXPECT_EQ(pixelAt(open, 5, 16), pixelAt(hovered, 5, 16)); // the hover fill stays while open
    EXPECT_NE(pixelAt(open, 19, 0), pixelAt(idle, 19, 0));    // the open outline

    f.menu->closeMenu();
    // When disabled, the bars use the style's disabled colour.
    f.menu->setEnabled(false);
    EXPECT_EQ(barColour(1), look.disabledColour);
}

TEST(MenuControlTest, GalleryShowsTheButtonStates)
{
    MenuInHost f;
    std::vector<juce::Image> states;
    constexpr float kZoom = 3.0f;
    states.push_back(uitest::renderComponent(*f.menu, kZoom));
    // buttonHovered is set directly because no mouse is simulated in this test.
    f.menu->buttonHovered = true;
    states.push_back(uitest::renderComponent(*f.menu, kZoom));
    f.menu->buttonHovered = false;
    f.menu->openMenu();
    states.push_back(uitest::renderComponent(*f.menu, kZoom));
    f.menu->closeMenu();
    f.menu->setEnabled(false);
    states.push_back(uitest::renderComponent(*f.menu, kZoom));

    // The four renders, at three times the size, are joined into one image; writeGalleryImage must
    // report success.
    EXPECT_TRUE(uitest::writeGalleryImage(headertest::sideBySide(states), "MenuControl", "button-idle-hover-open-disabled"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
