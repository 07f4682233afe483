// The shipped VST3 module's editor, opened through JUCE's VST3 hosting on the (virtual) X display
// as a host opens it: its first size, host resizes, hide and show, closing and reopening it
// while the audio thread runs (none of which the host hears of as a parameter change), and
// staying open while the host automates the channel mode.
#include "Vst3Host.h"

#include "ui_pro/support/MessageLoopSteps.h"
#include "ui_pro/support/XErrorTolerance.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
namespace
{
constexpr int kBlock = 512;

void runMessageLoopFor(int milliseconds)
{
    ui_pro::uitest::runMessageLoopSteps(milliseconds);
}

/// Processes blocks of a sine on its own thread until destroyed, as a host's audio thread does;
/// `automate` (may be empty) runs before every block, as the host's automation of that block.
class AudioThread
{
public:
    explicit AudioThread(juce::AudioPluginInstance& instanceToRun, std::function<void(int block)> automate = {})
        : instance(instanceToRun), automation(std::move(automate))
    {
        thread = std::thread([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running.store(false);
        if (thread.joinable())
            thread.join();
    }

    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    std::atomic<int> blocks{ 0 };
    std::atomic<int> nonFiniteBlocks{ 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(instance.getTotalNumInputChannels(), kBlock);
        juce::MidiBuffer midi;
        for (int block = 0; running.load(); ++block)
        {
            if (automation)
                automation(block);
            fillSine(buffer, 0.5, static_cast<long>(block) * kBlock);
            instance.processBlock(buffer, midi);
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                if (! std::isfinite(buffer.getMagnitude(channel, 0, kBlock)))
                    nonFiniteBlocks.fetch_add(1);
            blocks.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    juce::AudioPluginInstance& instance;
    std::function<void(int)> automation;
    std::atomic<bool> running{ true };
    std::thread thread;
};

/// Counts the parameter changes a hosted instance reports to the host's side.
struct ParameterChangeCounter final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { changes.fetch_add(1); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    std::atomic<int> changes{ 0 };
};

TEST(KestovaBusCompVst3EditorTest, OpensResizesAndClosesWhileAudioRuns)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    ui_pro::uitest::tolerateXErrors();
    Vst3Host host;
    auto instance = host.createInstance(kBlock);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->hasEditor());

    ParameterChangeCounter reported; // from the instance's creation on
    instance->addListener(&reported);
    AudioThread audio(*instance);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        editor->setVisible(true);
        editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        runMessageLoopFor(150);
        // 1440 x 710 is half a pixel off the aspect; the framework's VST3 wrapper puts the host's
        // window through the editor's constrainer, which may take a pixel off the width.
        EXPECT_NEAR(editor->getWidth(), 1440, 1);
        EXPECT_EQ(editor->getHeight(), 710);

        // A host resize lands on a size the editor allows: the aspect 152/75 within its limits.
        for (const auto& request :
             { juce::Point<int>{ 1700, 700 }, { 1000, 900 }, { 4000, 3000 }, { 200, 100 } })
        {
            SCOPED_TRACE(request.toString());
            editor->setSize(request.x, request.y);
            runMessageLoopFor(30);
            EXPECT_NEAR(static_cast<double>(editor->getWidth()) / editor->getHeight(), 152.0 / 75.0, 0.01);
            EXPECT_GE(editor->getWidth(), 960);
            EXPECT_LE(editor->getWidth(), 1920);
            EXPECT_GE(editor->getHeight(), 474);
            EXPECT_LE(editor->getHeight(), 947);
        }

        editor->setVisible(false);
        runMessageLoopFor(30);
        editor->setVisible(true);
        runMessageLoopFor(30);
        instance->editorBeingDeleted(editor.get());
        editor.reset(); // closed while shown, with the audio running
        runMessageLoopFor(30);
    }
    runMessageLoopFor(100);
    instance->removeListener(&reported);
    EXPECT_EQ(reported.changes.load(), 0) << "the host heard of parameter changes nobody made";
}

// The host automates the channel mode through Stereo Linked, L/R and M/S on the audio thread
// while the editor is open and refreshing (its lane charts stack and unstack, its bindings
// follow the mode); then the editor closes in the middle of it.
TEST(KestovaBusCompVst3EditorTest, StaysOpenWhileTheChannelModeIsAutomatedAndClosesMidProcessing)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    ui_pro::uitest::tolerateXErrors();
    Vst3Host host;
    auto instance = host.createInstance(kBlock);
    ASSERT_NE(instance, nullptr);
    auto* channelMode = parameterNamed(*instance, "Channel Mode");
    ASSERT_NE(channelMode, nullptr);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        editor->setVisible(true);
        editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        {
            // Every fourth block moves to the next mode: 0, 0.5, 1 are Stereo Linked, L/R, M/S.
            AudioThread audio(*instance, [channelMode](int block) {
                if (block % 4 == 0)
                    channelMode->setValue(static_cast<float>((block / 4) % 3) * 0.5f);
            });
            // Long enough for the editor's 30 Hz refresh to see each mode several times.
            for (int slice = 0; slice < 20 || audio.blocks.load() < 48; ++slice)
                runMessageLoopFor(20);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_NE(editor->getPeer(), nullptr);
            EXPECT_EQ(editor->getHeight(), 710);
            if (round == 1)
            {
                instance->editorBeingDeleted(editor.get());
                editor.reset(); // closed while the host automates and processes
                runMessageLoopFor(50);
            }
            audio.stop();
            EXPECT_EQ(audio.nonFiniteBlocks.load(), 0);
            // The plug-in holds the mode of the last block's automation.
            EXPECT_FLOAT_EQ(savedState(*instance).values["vrel.channel_mode"],
                            static_cast<float>(((audio.blocks.load() - 1) / 4) % 3));
        }
        if (editor != nullptr)
        {
            instance->editorBeingDeleted(editor.get());
            editor.reset();
            runMessageLoopFor(30);
        }
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing
