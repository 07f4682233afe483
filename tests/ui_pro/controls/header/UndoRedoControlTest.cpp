/*
 * Tests UndoRedoControl, two 36 x 32 buttons with a 6 px gap, driven by an UndoRedoActions bundle
 * of two tests, two actions and two label providers. History turns the bundle into switchable
 * answers and counters. stepsOf flattens icon paths into points for exact comparison, and
 * HostedControl with SimulatedMouse delivers real clicks and hovers. Tests cover enablement from
 * the test callbacks, which clicks trigger, half-open hit testing, the arrows' exact geometry,
 * colours per state, repaints and labels.
 */
#include "ui_pro/controls/header/UndoRedoControl.h"

#include "ui_pro/controls/HeaderControlTestSupport.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using headertest::HostedControl;
using uitest::countPixelsNear;
using ButtonId = UndoRedoControl::ButtonId;

// Undo covers x 0 to 35 and Redo covers x 42 to 77, leaving x 36 to 41 empty.
const juce::Rectangle<int> kUndo { 0, 0, 36, 32 };
const juce::Rectangle<int> kRedo { 42, 0, 36, 32 };
// The centre of each button.
const juce::Point<float> kOnUndo { 18.0f, 16.0f };
const juce::Point<float> kOnRedo { 60.0f, 16.0f };

/// An undo history reduced to two answers and two counters.
struct History
{
    // The positions fill canUndo, canRedo, undo and redo in turn, and the last two members are
    // left empty. Every lambda captures this, so the History must outlive the control's use of the
    // bundle.
    UndoRedoActions bundle()
    {
        return { [this] { return canUndoNow; }, [this] { return canRedoNow; }, [this] { ++undos; },
                 [this] { ++redos; }, {}, {} };
    }

    bool canUndoNow = true;
    bool canRedoNow = true;
    int undos = 0;
    int redos = 0;
};

/// Every point of the path in order, with the kind of step that reaches it.
struct PathStep
{
    bool startsSubPath;
    juce::Point<float> point;
};

// A cubic adds its two control points and its end point, so curves compare point by point.
// Quadratic and close elements are not expected in these icons and fail the test.
std::vector<PathStep> stepsOf(const juce::Path& path)
{
    std::vector<PathStep> steps;
    juce::Path::Iterator it(path);
    while (it.next())
    {
        using Type = juce::Path::Iterator::PathElementType;
        switch (it.elementType)
        {
        case Type::startNewSubPath:
            steps.push_back({ true, { it.x1, it.y1 } });
            break;
        case Type::lineTo:
            steps.push_back({ false, { it.x1, it.y1 } });
            break;
        case Type::cubicTo:
            steps.push_back({ false, { it.x1, it.y1 } });
            steps.push_back({ false, { it.x2, it.y2 } });
            steps.push_back({ false, { it.x3, it.y3 } });
            break;
        case Type::quadraticTo:
        case Type::closePath:
            ADD_FAILURE() << "unexpected path element";
            break;
        }
    }
    return steps;
}

TEST(UndoRedoControlTest, ANewControlTakesItsLayoutFromTheSheetAndHasBothButtonsDisabled)
{
    UndoRedoControl control;
    // The sheet's layout gives 78 x 32: two 36 px buttons with a 6 px gap.
    EXPECT_EQ(control.getBounds(), juce::Rectangle<int>(0, 0, 78, 32));
    EXPECT_EQ(control.getCanonicalBounds(), juce::Rectangle<int>(0, 0, 78, 32));
    EXPECT_EQ(control.getUndoButtonBounds(), kUndo);
    EXPECT_EQ(control.getRedoButtonBounds(), kRedo);
    EXPECT_TRUE(control.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    // With no actions set, both buttons start disabled and both labels are empty.
    EXPECT_FALSE(control.undoEnabled);
    EXPECT_FALSE(control.redoEnabled);
    EXPECT_TRUE(control.getUndoLabel().isEmpty());
    EXPECT_TRUE(control.getRedoLabel().isEmpty());
}

TEST(UndoRedoControlTest, OnlyASetTestThatSaysYesEnablesAButton)
{
    UndoRedoControl control;
    UndoRedoActions actionsOnly;
    actionsOnly.undo = [] {};
    actionsOnly.redo = [] {};
    control.setActions(std::move(actionsOnly));
    EXPECT_FALSE(control.undoEnabled); // unset tests count as "no"
    EXPECT_FALSE(control.redoEnabled);

    History history;
    history.canRedoNow = false;
    // setActions evaluates the tests straight away, so undo is enabled and redo is not.
    control.setActions(history.bundle());
    EXPECT_TRUE(control.undoEnabled);
    EXPECT_FALSE(control.redoEnabled);

    // A set test with no action still enables the button; a trigger then does nothing.
    UndoRedoActions testsOnly;
    testsOnly.canUndo = [] { return true; };
    control.setActions(std::move(testsOnly));
    EXPECT_TRUE(control.undoEnabled);
    // With no undo action set, triggerUndo must return without effect.
    control.triggerUndo();

    // clearActions drops the tests, so undo is disabled again.
    control.clearActions();
    EXPECT_FALSE(control.undoEnabled);
}

TEST(UndoRedoControlTest, ReleasesWithAnyButtonTriggerAndTheGapDoesNothing)
{
    UndoRedoControl control;
    History history;
    control.setActions(history.bundle());
    HostedControl hosted(control);
    uitest::SimulatedMouse mouse(hosted.host);

    // x 36 and x 41 are the first and last columns of the gap.
    for (const float gapX : { 36.0f, 41.0f })
        mouse.click(HostedControl::at(gapX, 16.0f));
    EXPECT_EQ(history.undos + history.redos, 0);

    // A right-button release triggers too, so each history counter reaches 1.
    mouse.click(HostedControl::at(kOnUndo.x, kOnUndo.y), juce::ModifierKeys::rightButtonModifier);
    mouse.click(HostedControl::at(kOnRedo.x, kOnRedo.y));
    EXPECT_EQ(history.undos, 1);
    EXPECT_EQ(history.redos, 1);

    // Nothing calls refreshState here, yet the click is refused and undoEnabled ends false, so the
    // control reads canUndo again around the click.
    history.canUndoNow = false;
    mouse.click(HostedControl::at(kOnUndo.x, kOnUndo.y));
    EXPECT_EQ(history.undos, 1);
    EXPECT_FALSE(control.undoEnabled);
}

TEST(UndoRedoControlTest, HitTestingIsHalfOpenWithAGapBetweenTheButtons)
{
    UndoRedoControl control;
    // Right and bottom edges are exclusive. (35, 31) is the last Undo pixel, (36, 5) and (41, 5)
    // fall in the gap, and x 78 lies past Redo.
    headertest::expectHits<ButtonId>(
        [&control](juce::Point<int> p) { return control.hitTestButton(p); },
        { { 0, 0, ButtonId::Undo }, { 35, 31, ButtonId::Undo }, { 36, 5, ButtonId::None }, { 41, 5, ButtonId::None },
          { 42, 5, ButtonId::Redo }, { 77, 31, ButtonId::Redo }, { 78, 5, ButtonId::None } });
}

TEST(UndoRedoControlTest, TheUndoArrowCurvesFromTheRightToAHeadOnTheLeft)
{
    // The body runs from (25, 20) through (25, 9) and (17, 8) to (17.5, 16). The head is two
    // separate strokes leaving its tip at (13, 17), up to (17.5, 13.5) and down to (17.5, 20.5).
    const auto steps = stepsOf(UndoRedoControl::makeUndoIconPath(kUndo));
    const std::vector<PathStep> expected {
        { true, { 25.0f, 20.0f } },  { false, { 25.0f, 9.0f } },   { false, { 17.0f, 8.0f } },
        { false, { 17.5f, 16.0f } }, { true, { 13.0f, 17.0f } },   { false, { 17.5f, 13.5f } },
        { true, { 13.0f, 17.0f } },  { false, { 17.5f, 20.5f } },
    };
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].startsSubPath, expected[i].startsSubPath);
        EXPECT_FLOAT_EQ(steps[i].point.x, expected[i].point.x);
        EXPECT_FLOAT_EQ(steps[i].point.y, expected[i].point.y);
    }
}

TEST(UndoRedoControlTest, TheRedoArrowIsTheMirrorImageOfTheUndoArrow)
{
    // Mirrored about the button's vertical centre line, in the Redo button's own place.
    const auto undo = stepsOf(UndoRedoControl::makeUndoIconPath(kUndo));
    const auto redo = stepsOf(UndoRedoControl::makeRedoIconPath(kRedo));
    ASSERT_EQ(redo.size(), undo.size());
    for (size_t i = 0; i < undo.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(redo[i].startsSubPath, undo[i].startsSubPath);
        // Mirroring about x 18 and moving to x 42 combine to x' = 42 + 36 - x, so the undo start
        // at x 25 maps to 53.
        EXPECT_FLOAT_EQ(redo[i].point.x, static_cast<float>(kRedo.getX() + kUndo.getWidth()) - undo[i].point.x);
        EXPECT_FLOAT_EQ(redo[i].point.y, undo[i].point.y);
    }
}

TEST(UndoRedoControlTest, IconsTakeTheColourOfTheirState)
{
    UndoRedoControl control;
    History history;
    // Undo is enabled and Redo disabled, so each icon shows a different state colour.
    history.canRedoNow = false;
    control.setActions(history.bundle());
    HostedControl hosted(control);
    uitest::SimulatedMouse mouse(hosted.host);
    const auto& look = style::undoRedoControl();

    mouse.moveTo({ 0.0f, 0.0f });
    const auto idle = uitest::renderComponent(control);
    EXPECT_GT(countPixelsNear(idle, kUndo, look.iconColour, 12), 3);
    EXPECT_GT(countPixelsNear(idle, kRedo, look.iconDisabledColour, 12), 3);
    // An idle render contains no hover colour anywhere.
    EXPECT_EQ(countPixelsNear(idle, idle.getBounds(), look.iconHoverColour, 12), 0);

    mouse.moveTo(HostedControl::at(kOnUndo.x, kOnUndo.y));
    const auto hovered = uitest::renderComponent(control);
    EXPECT_GT(countPixelsNear(hovered, kUndo, look.iconHoverColour, 12), 3);

    // Hovering the disabled Redo draws it as before.
    mouse.moveTo(HostedControl::at(kOnRedo.x, kOnRedo.y));
    // hoveredButton still records Redo; only the drawing ignores hover on a disabled button.
    EXPECT_EQ(control.hoveredButton, ButtonId::Redo);
    EXPECT_TRUE(uitest::imagesEqual(uitest::renderComponent(control), idle));
}

TEST(UndoRedoControlTest, RefreshRepaintsEveryTime)
{
    UndoRedoControl control;
    uitest::RepaintCounter repaints(control);
    // refreshState repaints on every call, even when nothing has changed.
    control.refreshState();
    control.refreshState();
    EXPECT_EQ(repaints.count(), 2);
}

TEST(UndoRedoControlTest, LabelsComeFromTheBundle)
{
    UndoRedoControl control;
    UndoRedoActions actions;
    actions.undoLabel = [] { return juce::String("Undo Threshold"); };
    actions.redoLabel = [] { return juce::String("Redo Ratio"); };
    // This bundle has only label providers, and the getters return their text.
    control.setActions(std::move(actions));
    EXPECT_EQ(control.getUndoLabel(), juce::String("Undo Threshold"));
    EXPECT_EQ(control.getRedoLabel(), juce::String("Redo Ratio"));
}

TEST(UndoRedoControlTest, GalleryShowsEachState)
{
    UndoRedoControl control;
    History history;
    HostedControl hosted(control);
    uitest::SimulatedMouse mouse(hosted.host);
    mouse.moveTo({ 0.0f, 0.0f });
    constexpr float kZoom = 3.0f;

    std::vector<juce::Image> states;
    // The three renders are: no actions with both buttons disabled, then undo enabled only, then
    // Undo hovered.
    states.push_back(uitest::renderComponent(control, kZoom));
    history.canRedoNow = false;
    control.setActions(history.bundle());
    states.push_back(uitest::renderComponent(control, kZoom));
    mouse.moveTo(HostedControl::at(kOnUndo.x, kOnUndo.y));
    states.push_back(uitest::renderComponent(control, kZoom));

    EXPECT_TRUE(uitest::writeGalleryImage(headertest::sideBySide(states), "UndoRedoControl",
                                          "disabled-undoOnly-hoverUndo"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
