// What the editor's refresh paints on screen: an idle tick only the footer meters and the header
// buttons, a hidden editor nothing at all, and the first tick after it shows again catches up.
#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/PaintMeasurement.h"
#include "ui_pro/support/WindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::setPlainNotifying;
using ui_pro::uitest::PaintCounter;

/// The editor in a window of its own (a host's window), on screen at 1440 x 710 in L/R, so both
/// charts show. Its timer is stopped: the test ticks it.
class PluginEditorRefreshPaintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setPlainNotifying(processor, ids::channelMode, 1.0f);
        host.setSize(1440, 710);
        host.setVisible(true);
        host.addToDesktop(0);
        editor->setSize(1440, 710);
        editor->setVisible(true);
        auto* hostPeer = host.getPeer();
        ASSERT_NE(hostPeer, nullptr);
        editor->addToDesktop(0, hostPeer->getNativeHandle());
        editor->stopTimer();
        // A tick refreshes only what the X server shows.
        ASSERT_TRUE(ui_pro::uitest::pumpUntilViewable(*editor)) << "the editor's window never showed";
        for (int i = 0; i < 3; ++i)
            tick();
        settle();
    }

    void TearDown() override
    {
        counters.clear();
        editor->removeFromDesktop();
        editor.reset();
        host.removeFromDesktop();
    }

    void tick() { editor->timerCallback(); }
    /// Lets the windows paint what is waiting.
    static void settle() { ui_pro::uitest::pumpMessages(150); }
    /// Lets the windows paint until a stretch passes in which nothing counted paints: on a busy
    /// machine what is waiting may take more than one settle. False when no such stretch came.
    [[nodiscard]] bool settleUntilQuiet()
    {
        for (int attempt = 0; attempt < 30; ++attempt)
        {
            resetCounts();
            settle();
            if (std::all_of(counters.begin(), counters.end(), [](const auto& counter) { return counter->paints() == 0; }))
                return true;
        }
        return false;
    }

    PaintCounter& count(const std::string& name, juce::Component& component)
    {
        names.push_back(name);
        counters.push_back(std::make_unique<PaintCounter>(component));
        return *counters.back();
    }
    void resetCounts()
    {
        for (auto& counter : counters)
            counter->reset();
    }

    /// Every display but the footer meters and the header buttons (containers count their own
    /// painting only, not their children's).
    void countQuietDisplays()
    {
        auto& shell = editor->master;
        count("chart area", editor->chartStack);
        count("chart A", editor->chartA);
        count("chart B", editor->chartB);
        count("overlay A", editor->chartA.multibandOverlay);
        count("overlay B", editor->chartB.multibandOverlay);
        count("bottom panel", *editor->bottomControls);
        count("gain-reduction panel", editor->bottomControls->grIntelligence);
        count("threshold", editor->bottomControls->thresholdKnob);
        count("chart bar", shell.chartActiveBar);
        count("input panel", shell.inputPanel);
        count("output panel", shell.outputPanel);
        count("global panel", shell.globalPanel);
    }

    PluginProcessor processor;
    juce::Component host;
    std::unique_ptr<PluginEditor> editor = std::make_unique<PluginEditor>(processor);
    std::vector<std::unique_ptr<PaintCounter>> counters;
    std::vector<std::string> names;
};

TEST_F(PluginEditorRefreshPaintingTest, AnIdleTickPaintsOnlyTheFooterMetersAndTheHeaderButtons)
{
    ASSERT_NE(editor->getPeer(), nullptr);
    auto& shell = editor->master;
    auto& footer = const_cast<ui_pro::controls::EffectFooterControl&>(shell.getFooter());
    auto& inputMeters = const_cast<ui_pro::controls::MeterPair&>(footer.getInputMeters());
    auto& outputMeters = const_cast<ui_pro::controls::MeterPair&>(footer.getOutputMeters());
    const std::vector<juce::Component*> repainting{ &shell.undoRedoControl, &shell.copyPasteControl, &inputMeters,
                                                    &outputMeters };
    std::vector<PaintCounter*> repaintingPaints;
    for (auto* display : repainting)
        repaintingPaints.push_back(&count(display->getName().toStdString(), *display));
    countQuietDisplays();
    // The shell shows through their rounded corners, so it paints beneath them; there only.
    auto& shellPaints = count("shell", shell);
    juce::RectangleList<int> elsewhere(shell.getLocalBounds());
    for (auto* display : repainting)
        elsewhere.subtract(shell.getLocalArea(display, display->getLocalBounds()).expanded(2));
    shellPaints.watchArea(elsewhere);
    // What one tick paints, as a list of what went wrong (empty when all is right).
    std::string wrong;
    const auto measureOneTick = [&]
    {
        wrong.clear();
        if (! settleUntilQuiet())
        {
            wrong = "the editor never stopped painting\n";
            return;
        }
        tick();
        if (! ui_pro::uitest::paintThrough(shellPaints))
        {
            wrong = "the editor never painted the tick\n";
            return;
        }
        // They repaint on every refresh, and nothing else does.
        for (std::size_t i = 0; i < counters.size(); ++i)
        {
            const bool repaints = std::find(repaintingPaints.begin(), repaintingPaints.end(), counters[i].get()) !=
                                  repaintingPaints.end();
            const auto expected = repaints ? 1 : 0;
            const auto painted = counters[i].get() == &shellPaints ? shellPaints.paintsIntoWatchedArea()
                                                                   : counters[i]->paints();
            if (painted != expected)
                wrong += names[i] + " painted " + std::to_string(painted) + " times, not " +
                         std::to_string(expected) + "\n";
        }
    };
    ASSERT_TRUE(ui_pro::uitest::measureWithoutUnaskedPaints(shellPaints, measureOneTick))
        << "a paint nothing in the editor asked for came with every tick measured";
    EXPECT_EQ(wrong, "");
}

TEST_F(PluginEditorRefreshPaintingTest, AHiddenEditorPaintsNothingAndCatchesUpInOneTickOnceShown)
{
    ASSERT_NE(editor->getPeer(), nullptr);
    struct Case
    {
        const char* name;
        std::function<void(bool)> show; ///< hides the editor as a host does, or shows it again
    };
    const Case cases[] = {
        // Ardour hides the window it embedded the editor in: the editor still counts as showing
        // for JUCE, but the X server shows nothing of it.
        { "host window hidden", [this](bool show) { host.setVisible(show); } },
        { "editor hidden", [this](bool show) { editor->setVisible(show); } },
    };
    auto& shell = editor->master;
    auto& footer = const_cast<ui_pro::controls::EffectFooterControl&>(shell.getFooter());
    countQuietDisplays();
    auto& shellPaints = count("shell", shell);
    count("undo/redo", shell.undoRedoControl);
    count("copy/paste", shell.copyPasteControl);
    count("input meters", const_cast<ui_pro::controls::MeterPair&>(footer.getInputMeters()));
    count("output meters", const_cast<ui_pro::controls::MeterPair&>(footer.getOutputMeters()));
    ASSERT_TRUE(ui_pro::uitest::paintThrough(shellPaints)) << "the editor never painted"; // the counters' arrival
    processor.setRateAndBufferSizeDetails(48000.0, 512);
    processor.prepareToPlay(48000.0, 512);
    double amplitude = 0.5;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.show(false);
        ASSERT_TRUE(ui_pro::uitest::pumpUntilViewable(*editor, false)) << "the editor's window still shows";
        ASSERT_TRUE(settleUntilQuiet()) << "the editor never stopped painting";
        const int historyBefore = editor->chartA.getHistoryPointCount();
        // Audio plays on: every display the refresh feeds would change.
        amplitude = amplitude > 0.3 ? 0.1 : 0.5;
        test_support::runSineBlocks(processor, 16, 512, 48000.0, amplitude);
        const auto tickWhileHidden = [this]
        {
            resetCounts();
            for (int i = 0; i < 30; ++i)
                tick();
            settle(); // what any of the ticks asked to repaint paints now
        };
        ASSERT_TRUE(ui_pro::uitest::measureWithoutUnaskedPaints(shellPaints, tickWhileHidden))
            << "a paint nothing in the editor asked for came with every round of ticks measured";
        for (std::size_t i = 0; i < counters.size(); ++i)
            EXPECT_EQ(counters[i]->paints(), 0) << names[i];
        EXPECT_EQ(editor->chartA.getHistoryPointCount(), historyBefore); // no refresh at all

        // The first tick once it shows again brings the picture up to date.
        c.show(true);
        ASSERT_TRUE(ui_pro::uitest::pumpUntilViewable(*editor)) << "the editor's window never showed again";
        resetCounts();
        tick();
        EXPECT_EQ(editor->chartA.getHistoryPointCount(), historyBefore + 1);
        const float levelDb = juce::Decibels::gainToDecibels(static_cast<float>(amplitude));
        EXPECT_NEAR(footer.getInputMeters().getMeter(0).getFallingPeakDb(), levelDb, 1.0f);
        // Painted before the editor hides again, so it paints nothing then.
        ASSERT_TRUE(ui_pro::uitest::paintThrough(shellPaints)) << "the editor never painted the tick";
    }
    processor.releaseResources();
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
