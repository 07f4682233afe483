// Checks the UI test bench itself, so later UI tests can trust it.
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/PaintMeasurement.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/ScopedDesktopWindow.h"
#include "ui_pro/support/SimulatedMouse.h"
#include "ui_pro/support/WindowSystem.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace tarvesh::ui_pro::uitest
{
namespace
{

const juce::Colour kParentFill { 0xffd02020 };
const juce::Colour kChildFill { 0xff2040e0 };

struct FilledComponent : juce::Component
{
    explicit FilledComponent(juce::Colour colourToFill) : fill(colourToFill) {}
    void paint(juce::Graphics& g) override { g.fillAll(fill); }
    juce::Colour fill;
};

/// Records the mouse and key events it receives.
struct RecordingComponent : FilledComponent
{
    struct Event
    {
        juce::String kind;
        juce::Point<float> position;
        bool shiftDown;
        int clicks;
    };

    explicit RecordingComponent(juce::Colour colourToFill) : FilledComponent(colourToFill) {}

    void record(const juce::String& kind, const juce::MouseEvent& e)
    {
        events.push_back({ kind, e.position, e.mods.isShiftDown(), e.getNumberOfClicks() });
    }

    void mouseEnter(const juce::MouseEvent& e) override { record("enter", e); }
    void mouseExit(const juce::MouseEvent& e) override { record("exit", e); }
    void mouseDown(const juce::MouseEvent& e) override { record("down", e); }
    void mouseDrag(const juce::MouseEvent& e) override { record("drag", e); }
    void mouseUp(const juce::MouseEvent& e) override { record("up", e); }
    void mouseDoubleClick(const juce::MouseEvent& e) override { record("double", e); }
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        record("wheel", e);
        lastWheelDeltaY = wheel.deltaY;
    }

    bool keyPressed(const juce::KeyPress& key) override
    {
        keys.add(key);
        return usesKeys;
    }

    std::vector<Event> events;
    juce::Array<juce::KeyPress> keys;
    float lastWheelDeltaY = 0.0f;
    bool usesKeys = false;

    std::vector<juce::String> kinds() const
    {
        std::vector<juce::String> result;
        for (const auto& event : events)
            result.push_back(event.kind);
        return result;
    }
};

/// A parent with one child in its lower right quarter.
struct TwoLevelFixture
{
    TwoLevelFixture()
    {
        parent.setBounds(0, 0, 100, 80);
        child.setBounds(50, 40, 50, 40);
        parent.addAndMakeVisible(child);
    }

    RecordingComponent parent { kParentFill };
    RecordingComponent child { kChildFill };
};

TEST(UiTestBench, RendersAComponentWithItsChildrenAtAnyScale)
{
    TwoLevelFixture f;

    const auto image = renderComponent(f.parent);
    ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 100, 80));
    EXPECT_EQ(pixelAt(image, 10, 10), kParentFill);
    EXPECT_EQ(pixelAt(image, 75, 60), kChildFill);
    EXPECT_EQ(countPixelsNear(image, image.getBounds(), kChildFill), 50 * 40);

    const auto doubled = renderComponent(f.parent, 2.0f);
    ASSERT_EQ(doubled.getBounds(), juce::Rectangle<int>(0, 0, 200, 160));
    EXPECT_EQ(countPixelsNear(doubled, doubled.getBounds(), kChildFill), 100 * 80);
    EXPECT_TRUE(writeGalleryImage(doubled, "UiTestBench", "parent-and-child-at-2x"));
}

TEST(UiTestBench, ComparesColoursWithATolerance)
{
    EXPECT_EQ(channelDistance(juce::Colour(0xff102030), juce::Colour(0xff132030)), 3);
    EXPECT_TRUE(coloursMatch(juce::Colour(0xff102030), juce::Colour(0xff132030), 3));
    EXPECT_FALSE(coloursMatch(juce::Colour(0xff102030), juce::Colour(0xff132030), 2));
    EXPECT_EQ(channelDistance(juce::Colour(0x00102030), juce::Colour(0xff102030)), 255);
}

TEST(UiTestBench, MouseEventsTakeJucesOwnPathToTheComponentUnderThePointer)
{
    TwoLevelFixture f;
    SimulatedMouse mouse(f.parent);
    ASSERT_NE(f.parent.getPeer(), nullptr);

    mouse.press({ 60.0f, 50.0f }, juce::ModifierKeys::shiftModifier);
    mouse.dragTo({ 20.0f, 10.0f }, juce::ModifierKeys::shiftModifier);
    mouse.release();

    // The press lands on the child in its own coordinates, the drag stays captured by it, and
    // the release outside it ends with an exit.
    const std::vector<juce::String> expected { "enter", "down", "drag", "up", "exit" };
    EXPECT_EQ(f.child.kinds(), expected);
    ASSERT_EQ(f.child.events.size(), expected.size());
    EXPECT_EQ(f.child.events[1].position, juce::Point<float>(10.0f, 10.0f));
    EXPECT_TRUE(f.child.events[1].shiftDown);
    EXPECT_EQ(f.child.events[2].position, juce::Point<float>(-30.0f, -30.0f));
    EXPECT_TRUE(std::none_of(f.parent.events.begin(), f.parent.events.end(),
                             [](const auto& e) { return e.kind == "down"; }));
}

TEST(UiTestBench, DoubleClicksAreCountedAndSeparateClicksAreNot)
{
    TwoLevelFixture f;
    SimulatedMouse mouse(f.parent);

    mouse.click({ 10.0f, 10.0f });
    mouse.click({ 10.0f, 10.0f });
    EXPECT_EQ(std::count_if(f.parent.events.begin(), f.parent.events.end(),
                            [](const auto& e) { return e.kind == "double"; }),
              0);

    mouse.doubleClick({ 10.0f, 10.0f });
    ASSERT_GE(f.parent.events.size(), 2u);
    const auto& secondUp = f.parent.events[f.parent.events.size() - 2];
    EXPECT_EQ(secondUp.kind, "up");
    EXPECT_EQ(secondUp.clicks, 2);
    EXPECT_EQ(f.parent.events.back().kind, "double");
    EXPECT_EQ(std::count_if(f.parent.events.begin(), f.parent.events.end(),
                            [](const auto& e) { return e.kind == "double"; }),
              1);
}

TEST(UiTestBench, MovesAndWheelReachTheComponentUnderThePointer)
{
    TwoLevelFixture f;
    SimulatedMouse mouse(f.parent);

    mouse.moveTo({ 10.0f, 10.0f });
    mouse.wheel({ 70.0f, 70.0f }, 0.25f);
    mouse.moveTo({ 10.0f, 10.0f });

    const std::vector<juce::String> expected { "enter", "wheel", "exit" };
    EXPECT_EQ(f.child.kinds(), expected);
    EXPECT_FLOAT_EQ(f.child.lastWheelDeltaY, 0.25f);
}

TEST(UiTestBench, KeyPressesWalkUpToTheFirstComponentThatUsesThem)
{
    TwoLevelFixture f;
    f.parent.usesKeys = true;

    const juce::KeyPress undo('z', juce::ModifierKeys::commandModifier, 0);
    EXPECT_TRUE(pressKey(f.child, undo));
    ASSERT_EQ(f.child.keys.size(), 1);
    ASSERT_EQ(f.parent.keys.size(), 1);
    EXPECT_EQ(f.parent.keys[0], undo);

    f.parent.usesKeys = false;
    EXPECT_FALSE(pressKey(f.child, juce::KeyPress(juce::KeyPress::escapeKey)));
}

TEST(UiTestBench, TypedTextReachesATextEditor)
{
    juce::TextEditor editor;
    editor.setBounds(0, 0, 200, 30);
    typeText(editor, "-12.5 dB");
    EXPECT_EQ(editor.getText(), juce::String("-12.5 dB"));
}

TEST(UiTestBench, PumpingRunsAsyncCallbacksAndTimers)
{
    bool asyncRan = false;
    juce::MessageManager::callAsync([&asyncRan] { asyncRan = true; });
    EXPECT_TRUE(pumpUntil([&asyncRan] { return asyncRan; }));

    bool timerFired = false;
    juce::Timer::callAfterDelay(10, [&timerFired] { timerFired = true; });
    EXPECT_TRUE(pumpUntil([&timerFired] { return timerFired; }));
}

TEST(UiTestBench, PopupMenuOpensAndIsDismissedOnTheVirtualDisplay)
{
    FilledComponent target { kParentFill };
    target.setBounds(100, 100, 120, 30);
    const ScopedDesktopWindow window(target);
    ASSERT_NE(window.getPeer(), nullptr);

    std::optional<int> chosen;
    juce::PopupMenu menu;
    menu.addItem(1, "First");
    menu.addItem(2, "Second");
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&target),
                       [&chosen](int result) { chosen = result; });

    auto* modalManager = juce::ModalComponentManager::getInstance();
    ASSERT_TRUE(pumpUntil([modalManager] { return modalManager->getNumModalComponents() > 0; }));
    auto* menuWindow = modalManager->getModalComponent(0);
    ASSERT_NE(menuWindow, nullptr);
    EXPECT_TRUE(pumpUntil([menuWindow] { return menuWindow->isShowing(); }));
    EXPECT_TRUE(writeGalleryPicture(*menuWindow, "UiTestBench", "popup-menu-open"));

    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE(pumpUntil([&chosen] { return chosen.has_value(); }));
    EXPECT_EQ(chosen.value_or(-1), 0);
}

TEST(UiTestBench, TellsWhetherTheServerShowsAWindow)
{
    FilledComponent window { kParentFill };
    window.setBounds(100, 100, 120, 60);
    EXPECT_FALSE(isViewable(window));
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary); // hidden
    ASSERT_NE(window.getPeer(), nullptr);
    EXPECT_FALSE(isViewable(window));

    window.setVisible(true);
    EXPECT_TRUE(pumpUntilViewable(window));
    window.setVisible(false);
    EXPECT_TRUE(pumpUntilViewable(window, false));
    window.setVisible(true);
    EXPECT_TRUE(pumpUntilViewable(window));
    window.removeFromDesktop();
    EXPECT_FALSE(isViewable(window));
}

TEST(UiTestBench, TellsThePaintsAWindowsPartsAskedForFromThoseTheWindowSystemMadeByItself)
{
    juce::Component window;
    window.setBounds(100, 100, 200, 100);
    FilledComponent cover { kParentFill };
    cover.setBounds(window.getLocalBounds());
    window.addAndMakeVisible(cover);
    FilledComponent part { kChildFill };
    part.setBounds(20, 20, 40, 30);
    cover.addAndMakeVisible(part);
    const ScopedDesktopWindow desktop(window);
    ASSERT_TRUE(pumpUntilViewable(window));
    PaintCounter coverPaints(cover);
    ASSERT_TRUE(paintThrough(coverPaints));

    // As the window system repaints what it exposed: past what the components asked for.
    coverPaints.reset();
    desktop.getPeer()->repaint({ 100, 50, 60, 40 });
    ASSERT_TRUE(paintThrough(coverPaints));
    EXPECT_GE(coverPaints.unaskedPasses(), 1);

    // A measurement with such a paint is made again; one with asked paints only is not.
    int measurements = 0;
    const auto measureRepaintingThePart = [&](bool windowSystemToo)
    {
        return measureWithoutUnaskedPaints(coverPaints,
                                           [&]
                                           {
                                               coverPaints.reset();
                                               ++measurements;
                                               if (windowSystemToo)
                                                   desktop.getPeer()->repaint(window.getLocalBounds());
                                               part.repaint();
                                               paintThrough(coverPaints);
                                               windowSystemToo = false;
                                           });
    };
    EXPECT_TRUE(measureRepaintingThePart(false));
    measurements = 0;
    EXPECT_TRUE(measureRepaintingThePart(true));
    EXPECT_GE(measurements, 2);
    measurements = 0;
    EXPECT_FALSE(measureWithoutUnaskedPaints(coverPaints,
                                             [&]
                                             {
                                                 coverPaints.reset();
                                                 ++measurements;
                                                 desktop.getPeer()->repaint(window.getLocalBounds());
                                                 paintThrough(coverPaints);
                                             }));
    EXPECT_EQ(measurements, 5);
}

TEST(UiTestBench, RendersADrawingOnItsBackground)
{
    const auto image = renderDrawing(20, 10, [](juce::Graphics& g)
                                     {
                                         g.setColour(kChildFill);
                                         g.fillRect(0, 0, 5, 10);
                                     },
                                     kParentFill);
    ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 20, 10));
    EXPECT_EQ(countPixelsNear(image, image.getBounds(), kChildFill), 50);
    EXPECT_EQ(pixelAt(image, 10, 5), kParentFill);
    EXPECT_FALSE(isBlank(image));
    EXPECT_TRUE(isBlank(renderDrawing(4, 4, [](juce::Graphics&) {})));
    EXPECT_TRUE(imagesEqual(image, image.createCopy()));
    EXPECT_FALSE(imagesEqual(image, renderDrawing(20, 10, [](juce::Graphics&) {}, kParentFill)));
}

TEST(UiTestBench, CountsRepaintRequestsAndStillPaints)
{
    TwoLevelFixture f;
    f.child.setBufferedToImage(true);
    {
        RepaintCounter counter(f.child);
        EXPECT_EQ(counter.count(), 0);
        f.child.repaint();
        f.child.repaint(1, 1, 4, 4);
        EXPECT_EQ(counter.count(), 2);
        counter.reset();
        f.child.setAlpha(0.5f);
        EXPECT_EQ(counter.count(), 1);
        f.child.setAlpha(1.0f);

        const auto image = renderComponent(f.parent);
        EXPECT_EQ(pixelAt(image, 75, 60), kChildFill);
    }
    EXPECT_NE(f.child.getCachedComponentImage(), nullptr); // buffered again
}

TEST(UiTestBench, GalleryPicturesAreReplacedAndReadBack)
{
    FilledComponent swatch { kChildFill };
    swatch.setBounds(0, 0, 24, 16);
    ASSERT_TRUE(writeGalleryPicture(swatch, "UiTestBench", "swatch/first"));
    swatch.setSize(12, 8);
    ASSERT_TRUE(writeGalleryPicture(swatch, "UiTestBench", "swatch/first"));

    const auto file = galleryDirectory().getChildFile("UiTestBench-swatch_first.png");
    const auto readBack = juce::ImageFileFormat::loadFrom(file);
    ASSERT_TRUE(readBack.isValid());
    EXPECT_EQ(readBack.getBounds(), juce::Rectangle<int>(0, 0, 12, 8));
    EXPECT_EQ(pixelAt(readBack, 6, 4), kChildFill);

    EXPECT_FALSE(writeGalleryImage(juce::Image(), "UiTestBench", "empty"));
}

} // namespace
} // namespace tarvesh::ui_pro::uitest
