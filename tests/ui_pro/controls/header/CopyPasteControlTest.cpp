/*
 * Checks CopyPasteControl, a fixed 44 by 32 strip holding a copy button and a paste button,
 * through its public state, hit testing, simulated mouse input and rendered pixels. The Owner
 * helper builds CopyPasteActions bundles whose callbacks count their calls, so a test can see when
 * the control consults canCopy or canPaste and when it runs an action. A button counts as enabled
 * only when its action is set and its test is unset or answers true. Rendered images are judged by
 * counting pixels near the colours of the undo/redo style rather than by exact comparison.
 */
#include "ui_pro/controls/header/CopyPasteControl.h"

#include "ui_pro/controls/HeaderControlTestSupport.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using headertest::HostedControl;
using uitest::countPixelsNear;
using ButtonId = CopyPasteControl::ButtonId;

// Copy spans x 0 to 19 and paste spans x 24 to 43, so columns 20 to 23 form a gap that belongs to
// neither button; kOnCopy and kOnPaste are the centres of the two buttons.
const juce::Rectangle<int> kCopy { 0, 0, 20, 32 };
const juce::Rectangle<int> kPaste { 24, 0, 20, 32 };
const juce::Point<float> kOnCopy { 10.0f, 16.0f };
const juce::Point<float> kOnPaste { 34.0f, 16.0f };

/// An owner counting each call; each test may be unset (nullopt) or give a fixed answer.
struct Owner
{
    // A test callback is installed only when its answer is set, so a nullopt answer leaves canCopy
    // or canPaste empty, while withCopy and withPaste decide whether the actions themselves exist.
    // Every lambda captures this, so the Owner must outlive any control that holds the bundle.
    CopyPasteActions bundle(bool withCopy = true, bool withPaste = true)
    {
        CopyPasteActions actions;
        if (copyAnswer)
            actions.canCopy = [this] { ++canCopyCalls; return *copyAnswer; };
        if (pasteAnswer)
            actions.canPaste = [this] { ++canPasteCalls; return *pasteAnswer; };
        if (withCopy)
            actions.copy = [this] { ++copies; };
        if (withPaste)
            actions.paste = [this] { ++pastes; };
        return actions;
    }

    // The answers are read through the optional each time a test callback runs, so changing them
    // after setActions changes what the control sees next.
    std::optional<bool> copyAnswer;
    std::optional<bool> pasteAnswer;
    int canCopyCalls = 0;
    int canPasteCalls = 0;
    int copies = 0;
    int pastes = 0;
};

TEST(CopyPasteControlTest, ANewControlHasItsFixedGeometryAndBothButtonsDisabled)
{
    CopyPasteControl control;
    EXPECT_EQ(control.getBounds(), juce::Rectangle<int>(0, 0, 44, 32));
    EXPECT_EQ(control.getCanonicalBounds(), juce::Rectangle<int>(0, 0, 44, 32));
    EXPECT_EQ(control.getCopyButtonBounds(), kCopy);
    EXPECT_EQ(control.getPasteButtonBounds(), kPaste);
    EXPECT_TRUE(control.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_FALSE(control.getWantsKeyboardFocus());
    EXPECT_FALSE(control.copyEnabled);
    EXPECT_FALSE(control.pasteEnabled);

    // Both icons are drawn in the disabled colour only.
    const auto& look = style::undoRedoControl();
    const auto image = uitest::renderComponent(control);
    // The tolerance is 6 per channel, and more than 10 matching pixels counts as the icon being
    // present.
    EXPECT_GT(countPixelsNear(image, kCopy, look.iconDisabledColour, 6), 10);
    EXPECT_GT(countPixelsNear(image, kPaste, look.iconDisabledColour, 6), 10);
    // The wider tolerance of 12 still finds no pixel in the enabled colour anywhere, which shows
    // that neither icon is drawn as enabled.
    EXPECT_EQ(countPixelsNear(image, image.getBounds(), look.iconColour, 12), 0);
}

TEST(CopyPasteControlTest, AButtonIsEnabledWhenItsActionIsSetAndItsTestIsUnsetOrTrue)
{
    struct Case
    {
        const char* name;
        bool actionSet;
        std::optional<bool> answer;
        bool enabled;
        int testCalls;
    };
    // Taken row by row: enabled needs the action, and the test runs exactly once only when the
    // action exists and an answer is set. In "no action, test true" the test is never consulted,
    // because a missing action already decides the result.
    const Case cases[] = {
        { "action only", true, std::nullopt, true, 0 },
        { "action, test true", true, true, true, 1 },
        { "action, test false", true, false, false, 1 },
        { "no action, test true", false, true, false, 0 },
        { "nothing", false, std::nullopt, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Owner owner;
        owner.copyAnswer = c.answer;
        owner.pasteAnswer = c.answer;
        CopyPasteControl control;
        // The same flag drives both actions, so each case checks copy and paste together.
        control.setActions(owner.bundle(c.actionSet, c.actionSet));
        EXPECT_EQ(control.copyEnabled, c.enabled);
        EXPECT_EQ(control.pasteEnabled, c.enabled);
        EXPECT_EQ(owner.canCopyCalls, c.testCalls);
        EXPECT_EQ(owner.canPasteCalls, c.testCalls);
    }
}

TEST(CopyPasteControlTest, LeftClicksOnEnabledButtonsActAndEverythingElseDoesNothing)
{
    CopyPasteControl control;
    Owner owner;
    owner.copyAnswer = false;
    // copyAnswer is false and pasteAnswer stays unset, so copy starts disabled and paste is
    // enabled by its action alone.
    control.setActions(owner.bundle());
    HostedControl hosted(control);
    uitest::SimulatedMouse mouse(hosted.host);

    mouse.click(HostedControl::at(kOnCopy.x, kOnCopy.y)); // canCopy says no
    EXPECT_EQ(owner.copies, 0);

    // Even with copy now allowed, a right click and left clicks on gap columns 20 and 23 must not
    // act.
    owner.copyAnswer = true;
    mouse.click(HostedControl::at(kOnCopy.x, kOnCopy.y), juce::ModifierKeys::rightButtonModifier);
    for (const float gapX : { 20.0f, 23.0f })
        mouse.click(HostedControl::at(gapX, 16.0f));
    EXPECT_EQ(owner.copies, 0);
    EXPECT_EQ(owner.pastes, 0);

    // This left click copies, so the answer changed after setActions still reaches the control.
    mouse.click(HostedControl::at(kOnCopy.x, kOnCopy.y));
    mouse.click(HostedControl::at(kOnPaste.x, kOnPaste.y));
    EXPECT_EQ(owner.copies, 1);
    EXPECT_EQ(owner.pastes, 1);
}

TEST(CopyPasteControlTest, TriggersRefreshBeforeAndAfterTheAction)
{
    CopyPasteControl control;
    Owner owner;
    owner.copyAnswer = true;
    owner.pasteAnswer = true;
    auto actions = owner.bundle();
    actions.copy = [&] { ++owner.copies; owner.pasteAnswer = false; }; // a copy that empties the clipboard
    control.setActions(std::move(actions));
    // setActions has already called canCopy once, so the counter is reset before the trigger is
    // measured.
    owner.canCopyCalls = 0;

    uitest::RepaintCounter repaints(control);
    control.triggerCopy();
    EXPECT_EQ(owner.copies, 1);
    // Two calls and two repaints show one refresh before the action and one after it.
    EXPECT_EQ(owner.canCopyCalls, 2);
    EXPECT_EQ(repaints.count(), 2);
    EXPECT_FALSE(control.pasteEnabled); // seen by the refresh after the action

    control.triggerPaste();
    // The refresh after the copy turned paste off, so triggerPaste does nothing even though a
    // paste action is set.
    EXPECT_EQ(owner.pastes, 0);
}

TEST(CopyPasteControlTest, HitTestingIsHalfOpenWithAGapBetweenTheButtons)
{
    CopyPasteControl control;
    // Each entry gives x, y and the expected button. Right and bottom edges are exclusive, so x
    // 20, x 44 and y 32 hit nothing.
    headertest::expectHits<ButtonId>(
        [&control](juce::Point<int> p) { return control.hitTestButton(p); },
        { { 0, 0, ButtonId::Copy }, { 19, 31, ButtonId::Copy }, { 20, 5, ButtonId::None }, { 23, 5, ButtonId::None },
          { 24, 5, ButtonId::Paste }, { 43, 31, ButtonId::Paste }, { 44, 5, ButtonId::None },
          { 5, 32, ButtonId::None } });
}

TEST(CopyPasteControlTest, HoverLightsAnEnabledButtonAndLeavesADisabledOneAlone)
{
    CopyPasteControl control;
    Owner owner;
    // Paste gets no action, so it stays disabled.
    control.setActions(owner.bundle(true, false));
    HostedControl hosted(control);
    uitest::SimulatedMouse mouse(hosted.host);
    const auto& look = style::undoRedoControl();

    // The host origin is off both buttons, which makes this render the unhovered baseline.
    mouse.moveTo({ 0.0f, 0.0f });
    const auto idle = uitest::renderComponent(control);
    EXPECT_GT(countPixelsNear(idle, kCopy, look.iconColour, 6), 10);
    EXPECT_EQ(countPixelsNear(idle, kCopy, look.iconHoverColour, 6), 0);

    mouse.moveTo(HostedControl::at(kOnCopy.x, kOnCopy.y));
    EXPECT_EQ(control.hoveredButton, ButtonId::Copy);
    const auto hoveredCopy = uitest::renderComponent(control);
    EXPECT_GT(countPixelsNear(hoveredCopy, kCopy, look.iconHoverColour, 6), 10);
    EXPECT_EQ(countPixelsNear(hoveredCopy, kCopy, look.iconColour, 6), 0);

    // Paste has no action: hovering it draws it exactly as it was.
    mouse.moveTo(HostedControl::at(kOnPaste.x, kOnPaste.y));
    // Hover is still tracked on the disabled button, even though nothing changes in the drawing.
    EXPECT_EQ(control.hoveredButton, ButtonId::Paste);
    EXPECT_TRUE(uitest::imagesEqual(uitest::renderComponent(control), idle));

    mouse.moveTo({ 0.0f, 0.0f });
    EXPECT_EQ(control.hoveredButton, ButtonId::None);
}

TEST(CopyPasteControlTest, LabelsFallBackToCopyAndPaste)
{
    CopyPasteControl control;
    EXPECT_EQ(control.getCopyLabel(), juce::String("Copy"));
    EXPECT_EQ(control.getPasteLabel(), juce::String("Paste"));

    CopyPasteActions actions;
    // Label providers take the place of the fallback text "Copy" and "Paste".
    actions.copyLabel = [] { return juce::String("Copy state"); };
    actions.pasteLabel = [] { return juce::String("Paste state"); };
    control.setActions(std::move(actions));
    EXPECT_EQ(control.getCopyLabel(), juce::String("Copy state"));
    EXPECT_EQ(control.getPasteLabel(), juce::String("Paste state"));
}

TEST(CopyPasteControlTest, ReplacingOrClearingTheBundleReleasesTheOldOne)
{
    CopyPasteControl control;
    auto token = std::make_shared<int>(0);
    CopyPasteActions actions;
    actions.copy = [token] {};
    control.setActions(std::move(actions));
    EXPECT_TRUE(control.copyEnabled);
    // A use count of 2 means the control holds a copy of the lambda that captured the token; a
    // count of 1 after clearActions means it was released.
    EXPECT_EQ(token.use_count(), 2);

    control.clearActions();
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(control.copyEnabled);
}

TEST(CopyPasteControlTest, GalleryShowsEachState)
{
    CopyPasteControl control;
    Owner owner;
    HostedControl hosted(control);
    uitest::SimulatedMouse mouse(hosted.host);
    mouse.moveTo({ 0.0f, 0.0f });
    constexpr float kZoom = 3.0f;

    std::vector<juce::Image> states;
    // The three images show disabled, enabled and paste hovered, in that order; the gallery name
    // lists them in the same order.
    states.push_back(uitest::renderComponent(control, kZoom));
    control.setActions(owner.bundle());
    states.push_back(uitest::renderComponent(control, kZoom));
    mouse.moveTo(HostedControl::at(kOnPaste.x, kOnPaste.y));
    states.push_back(uitest::renderComponent(control, kZoom));

    EXPECT_TRUE(uitest::writeGalleryImage(headertest::sideBySide(states), "CopyPasteControl",
                                          "disabled-enabled-hoverPaste"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
