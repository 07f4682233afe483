/*
 * Tests the A/B header switch: a fixed layout of two 28 px slots around a 14 px separator, its hit
 * test, and how it paints. The active slot shows a bright letter and an accent bar; hovering draws
 * a plate under a slot, and an unavailable switch is greyed out. With an actions bundle, a release
 * over a slot asks the owner to select it, and the slot the owner then reports wins; without a
 * bundle the control just moves its shown slot. Other tests count repaints and check that a
 * replaced bundle's captured state is released.
 */
#include "ui_pro/controls/header/ABControl.h"

#include "ui_pro/controls/HeaderControlTestSupport.h"
#include "ui_pro/style/MaterialPainters.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using headertest::HostedControl;
using uitest::countPixelsNear;
using uitest::pixelAt;

// A spans x 0 to 27, the separator x 28 to 41 and B x 42 to 69, each 32 px tall.
const juce::Rectangle<int> kSlotA { 0, 0, 28, 32 };
const juce::Rectangle<int> kSlotB { 42, 0, 28, 32 };
// Points at the middle of A, of the separator and of B.
const juce::Point<float> kOnA { 14.0f, 16.0f };
const juce::Point<float> kOnSeparator { 35.0f, 16.0f };
const juce::Point<float> kOnB { 56.0f, 16.0f };

/// A point on the middle of slot A's indicator bar (7, 26, 14, 2), and on slot B's.
constexpr int kBarY = 26;
constexpr int kBarAX = 14;
constexpr int kBarBX = 56;

/// Pixels of the letter colour inside a slot.
int letterPixels(const juce::Image& image, juce::Rectangle<int> slot, juce::Colour colour)
{
    // Only the top 24 rows are counted so the indicator bar at y 26 cannot be taken for letter
    // pixels, and a tolerance of 8 keeps the colour match close.
    return countPixelsNear(image, slot.withHeight(24), colour, 8);
}

/// An owner with a slot of its own, counting what the control asks of it.
struct Owner
{
    // Builds the bundle in order: a counted getter for the active slot, a selector that records
    // each request and adopts it when followsRequests is set, and an availability query.
    ABControlActions bundle()
    {
        return { [this] { ++activeSlotCalls; return slot; },
                 [this](ABSlot requested)
                 {
                     selected.push_back(requested);
                     if (followsRequests)
                         slot = requested;
                 },
                 [this] { return availableNow; } };
    }

    ABSlot slot = ABSlot::A;
    bool availableNow = true;
    bool followsRequests = true;
    int activeSlotCalls = 0;
    std::vector<ABSlot> selected;
};

TEST(ABControlTest, ANewControlIsAvailableAtTheStyleSizeWithSlotAShown)
{
    ABControl control;
    EXPECT_EQ(control.getBounds(), juce::Rectangle<int>(0, 0, 70, 32));
    EXPECT_TRUE(control.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_TRUE(control.available);
    EXPECT_EQ(control.currentSlot, ABSlot::A);
    // hoveredPart 0 means no slot; 1 and 2 are slots A and B, as the hit test below shows.
    EXPECT_EQ(control.hoveredPart, 0);

    // "A" is the bright active letter with the accent bar; "B" is the grey inactive letter.
    const auto& look = style::abControl();
    const auto image = uitest::renderComponent(control);
    EXPECT_GT(letterPixels(image, kSlotA, look.activeSlotTextColour), 0);
    EXPECT_EQ(letterPixels(image, kSlotB, look.activeSlotTextColour), 0);
    EXPECT_GT(letterPixels(image, kSlotB, look.slotTextColour), 0);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, kBarAX, kBarY), look.accent, 40)) << pixelAt(image, kBarAX, kBarY);
    EXPECT_FALSE(uitest::coloursMatch(pixelAt(image, kBarBX, kBarY), look.accent, 40));
}

TEST(ABControlTest, HasAFixedLayoutWithHalfOpenSlots)
{
    ABControl control;
    EXPECT_EQ(control.getAButtonBounds(), kSlotA);
    EXPECT_EQ(control.getSeparatorBounds(), juce::Rectangle<int>(28, 0, 14, 32));
    EXPECT_EQ(control.getBButtonBounds(), kSlotB);
    EXPECT_EQ(control.getCanonicalBounds(), juce::Rectangle<int>(0, 0, 70, 32));

    // Each triple is x, y and the expected part. The slots are half-open: x 27 is in A but x 28 is
    // the separator, and y 32 and x 70 are outside.
    headertest::expectHits<int>([&control](juce::Point<int> p) { return control.hitTestSlot(p); },
                                { { 0, 0, 1 }, { 27, 31, 1 }, { 28, 10, 0 }, { 41, 10, 0 }, { 42, 0, 2 },
                                  { 69, 31, 2 }, { 70, 10, 0 }, { 10, 32, 0 }, { -1, 10, 0 } });

    // Enlarging the component moves no slot; the panel and outline follow the bounds.
    control.setSize(140, 64);
    EXPECT_EQ(control.getBButtonBounds(), kSlotB);
    // (100, 20) lies inside the enlarged bounds but past B, so it hits nothing.
    EXPECT_EQ(control.hitTestSlot({ 100, 20 }), 0);
    const auto image = uitest::renderComponent(control);
    EXPECT_EQ(pixelAt(image, 100, 50).getAlpha(), 255);                        // panel fill
    EXPECT_GT(countPixelsNear(image, { 139, 10, 1, 40 }, style::colors().border, 60), 0); // outline
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, kBarAX, kBarY), style::abControl().accent, 40));
}

TEST(ABControlTest, AClickWithoutABundleMovesTheShownSlot)
{
    ABControl control;
    HostedControl hosted(control);
    uitest::SimulatedMouse mouse(hosted.host);

    // With no bundle, the click changes currentSlot directly.
    mouse.click(HostedControl::at(kOnB.x, kOnB.y));
    EXPECT_EQ(control.currentSlot, ABSlot::B);
    const auto image = uitest::renderComponent(control);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, kBarBX, kBarY), style::abControl().accent, 40));
    EXPECT_GT(letterPixels(image, kSlotB, style::abControl().activeSlotTextColour), 0);
    EXPECT_EQ(letterPixels(image, kSlotA, style::abControl().activeSlotTextColour), 0);
}

TEST(ABControlTest, SelectingAsksTheOwnerWhoseActiveSlotHasTheLastWord)
{
    ABControl control;
    Owner owner;
    ABSlot shownDuringSelect = ABSlot::A;
    auto actions = owner.bundle();
    auto select = std::move(actions.selectSlot);
    // Wrapping the selector captures currentSlot at the moment the owner is asked, which shows the
    // control already displays B before the call.
    actions.selectSlot = [&](ABSlot slot)
    {
        shownDuringSelect = control.currentSlot;
        select(slot);
    };
    control.setActions(std::move(actions));

    control.triggerSelectB();
    EXPECT_EQ(owner.selected, std::vector<ABSlot> { ABSlot::B });
    EXPECT_EQ(shownDuringSelect, ABSlot::B);
    EXPECT_EQ(control.currentSlot, ABSlot::B);

    // An owner that stays on A after being asked for B wins once the control refreshes.
    owner.followsRequests = false;
    owner.slot = ABSlot::A;
    control.triggerSelectB();
    EXPECT_EQ(owner.selected.size(), 2u);
    // The control re-reads the owner after selecting, so the owner's A replaces the B that was
    // asked for.
    EXPECT_EQ(control.currentSlot, ABSlot::A);
}

TEST(ABControlTest, AnUnsetAvailabilityTestCountsAsAvailableAndClearingRestoresIt)
{
    ABControl control;
    Owner owner;
    auto actions = owner.bundle();
    // A bundle without isAvailable counts as available.
    actions.isAvailable = nullptr;
    control.setActions(std::move(actions));
    EXPECT_TRUE(control.available);

    owner.availableNow = false;
    control.setActions(owner.bundle());
    EXPECT_FALSE(control.available);

    control.clearActions();
    // clearActions drops the bundle, and the unavailable state goes with it.
    EXPECT_TRUE(control.available);
    control.triggerSelectB(); // no bundle any more: only the shown slot moves
    EXPECT_EQ(control.currentSlot, ABSlot::B);
    EXPECT_EQ(owner.selected.size(), 0u);
}

TEST(ABControlTest, WhileUnavailableItIsGreyedAndIgnoresHoverAndClicks)
{
    ABControl control;
    Owner owner;
    owner.availableNow = false;
    control.setActions(owner.bundle());
    HostedControl hosted(control);
    uitest::SimulatedMouse mouse(hosted.host);
    // Parks the mouse where no part is hovered, so the render below has no hover plate.
    mouse.moveTo({ 0.0f, 0.0f });

    const auto& look = style::abControl();
    const auto image = uitest::renderComponent(control);
    EXPECT_GT(letterPixels(image, kSlotA, look.disabledColour), 0);
    EXPECT_GT(letterPixels(image, kSlotB, look.disabledColour), 0);
    EXPECT_GT(countPixelsNear(image, control.getSeparatorBounds(), look.disabledColour, 8), 0);
    EXPECT_EQ(letterPixels(image, kSlotA, look.activeSlotTextColour), 0);
    EXPECT_EQ(letterPixels(image, kSlotB, look.slotTextColour), 0);
    EXPECT_EQ(countPixelsNear(image, control.getSeparatorBounds(), look.separatorColour, 8), 0);
    // The bar of the current slot stays, in the disabled colour and without a glow around it.
    EXPECT_EQ(pixelAt(image, kBarAX, kBarY), look.disabledColour);
    // Matching the accent with a tolerance of 100 over the whole image confirms there is no glow
    // anywhere.
    EXPECT_EQ(countPixelsNear(image, image.getBounds(), look.accent, 100), 0);

    // The panel is the recessed well of the disabled fill.
    const auto well = uitest::renderDrawing(70, 32, [&look](juce::Graphics& g)
                                            { style::drawRecessedPanel(g, { 0.5f, 0.5f, 69.0f, 31.0f },
                                                                       look.backgroundDisabled, 5.0f); });
    // The panel pixel must equal, exactly, one from a reference recessed panel drawn with the
    // disabled fill and a 5 px corner.
    EXPECT_EQ(pixelAt(image, 4, 16), pixelAt(well, 4, 16));

    mouse.moveTo(HostedControl::at(kOnB.x, kOnB.y));
    // Hover is still tracked while unavailable, even though nothing in the rendering changes.
    EXPECT_EQ(control.hoveredPart, 2);
    EXPECT_TRUE(uitest::imagesEqual(uitest::renderComponent(control), image)); // no hover plate

    mouse.click(HostedControl::at(kOnB.x, kOnB.y));
    // The click neither moves the slot nor reaches the owner.
    EXPECT_EQ(control.currentSlot, ABSlot::A);
    EXPECT_TRUE(owner.selected.empty());
}

TEST(ABControlTest, HoveringASlotDrawsAPlateUnderIt)
{
    ABControl control;
    HostedControl hosted(control);
    uitest::SimulatedMouse mouse(hosted.host);
    mouse.moveTo({ 0.0f, 0.0f });
    const auto idle = uitest::renderComponent(control);
    mouse.moveTo(HostedControl::at(kOnB.x, kOnB.y));
    const auto hovered = uitest::renderComponent(control);

    // A plate corner area of slot B changes; slot A does not.
    EXPECT_NE(pixelAt(hovered, 45, 4), pixelAt(idle, 45, 4));
    EXPECT_EQ(pixelAt(hovered, 4, 4), pixelAt(idle, 4, 4));
}

TEST(ABControlTest, ReleasesTriggerTheSlotUnderThePointerWhateverThePress)
{
    ABControl control;
    Owner owner;
    control.setActions(owner.bundle());
    HostedControl hosted(control);
    uitest::SimulatedMouse mouse(hosted.host);

    // Over the "/" cell, or outside both slots, a release does nothing.
    mouse.click(HostedControl::at(kOnSeparator.x, kOnSeparator.y));
    mouse.press(HostedControl::at(kOnA.x, kOnA.y));
    mouse.dragTo(HostedControl::at(120.0f, 16.0f));
    mouse.release();
    EXPECT_TRUE(owner.selected.empty());

    // A press on the separator released over B, and a right click on A, both trigger.
    mouse.press(HostedControl::at(kOnSeparator.x, kOnSeparator.y));
    mouse.dragTo(HostedControl::at(kOnB.x, kOnB.y));
    mouse.release();
    mouse.click(HostedControl::at(kOnA.x, kOnA.y), juce::ModifierKeys::rightButtonModifier);
    // The slot is chosen by where the button is released, not where it was pressed, and a right
    // click counts too.
    EXPECT_EQ(owner.selected, (std::vector<ABSlot> { ABSlot::B, ABSlot::A }));
    EXPECT_EQ(control.currentSlot, ABSlot::A);
}

TEST(ABControlTest, HoverRepaintsOncePerChangeOfThePartUnderTheMouse)
{
    ABControl control;
    HostedControl hosted(control);
    uitest::SimulatedMouse mouse(hosted.host);
    mouse.moveTo({ 0.0f, 0.0f });
    uitest::RepaintCounter repaints(control);

    std::vector<int> parts;
    for (const auto point : { kOnA, juce::Point<float>(16.0f, 10.0f), kOnSeparator, kOnB })
    {
        mouse.moveTo(HostedControl::at(point.x, point.y));
        parts.push_back(control.hoveredPart);
    }
    // (16, 10) is still inside A, so the four moves make three changes of part and three repaints.
    EXPECT_EQ(parts, (std::vector<int> { 1, 1, 0, 2 }));
    EXPECT_EQ(repaints.count(), 3);

    mouse.moveTo({ 0.0f, 0.0f });
    EXPECT_EQ(control.hoveredPart, 0);
    // Leaving the control is a fourth change, back to part 0.
    EXPECT_EQ(repaints.count(), 4);
}

TEST(ABControlTest, RefreshAndSetActiveSlotRepaintEveryTimeAndSetActiveSlotCallsNothing)
{
    ABControl control;
    Owner owner;
    control.setActions(owner.bundle());
    const int callsBefore = owner.activeSlotCalls;
    uitest::RepaintCounter repaints(control);

    // refreshState reads the owner and repaints every time, even when nothing changed.
    control.refreshState();
    control.refreshState();
    EXPECT_EQ(repaints.count(), 2);
    EXPECT_EQ(owner.activeSlotCalls, callsBefore + 2);

    // setActiveSlot repaints even when B is repeated, and it neither reads from nor selects
    // through the owner.
    control.setActiveSlot(ABSlot::B);
    control.setActiveSlot(ABSlot::B);
    EXPECT_EQ(repaints.count(), 4);
    EXPECT_EQ(control.currentSlot, ABSlot::B);
    EXPECT_EQ(owner.activeSlotCalls, callsBefore + 2);
    EXPECT_TRUE(owner.selected.empty());
}

TEST(ABControlTest, InstallingABundleReleasesThePreviousOne)
{
    ABControl control;
    // The shared_ptr's use count shows whether the control still holds the lambda that captured
    // it: 2 while it is installed, 1 once an empty bundle replaces it.
    auto token = std::make_shared<int>(0);
    ABControlActions first;
    first.isAvailable = [token] { return true; };
    control.setActions(std::move(first));
    EXPECT_EQ(token.use_count(), 2);

    control.setActions({});
    EXPECT_EQ(token.use_count(), 1);
}

TEST(ABControlTest, GalleryShowsEachState)
{
    ABControl control;
    Owner owner;
    control.setActions(owner.bundle());
    HostedControl hosted(control);
    uitest::SimulatedMouse mouse(hosted.host);
    // The states are rendered at three times their size.
    constexpr float kZoom = 3.0f;

    std::vector<juce::Image> states;
    states.push_back(uitest::renderComponent(control, kZoom));
    mouse.moveTo(HostedControl::at(kOnB.x, kOnB.y));
    states.push_back(uitest::renderComponent(control, kZoom));
    mouse.click(HostedControl::at(kOnB.x, kOnB.y));
    mouse.moveTo({ 0.0f, 0.0f });
    states.push_back(uitest::renderComponent(control, kZoom));
    // Availability is read again only by refreshState, so the unavailable state appears only after
    // this call.
    owner.availableNow = false;
    control.refreshState();
    states.push_back(uitest::renderComponent(control, kZoom));

    EXPECT_TRUE(uitest::writeGalleryImage(headertest::sideBySide(states), "ABControl",
                                          "A-hoverB-B-unavailable"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
