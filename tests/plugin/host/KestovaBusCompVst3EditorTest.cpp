// The shipped VST3 module's editor, opened through JUCE's VST3 hosting on the (virtual) X display
// as a host opens it: its first size, host resizes, hide and show, and closing and reopening it
// while the audio thread runs.
#include "Vst3Host.h"

#include "ui_pro/support/XErrorTolerance.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
namespace
{
constexpr int kBlock = 512;

void runMessageLoopFor(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

TEST(KestovaBusCompVst3EditorTest, OpensResizesAndClosesWhileAudioRuns)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    ui_pro::uitest::tolerateXErrors();
    Vst3Host host;
    auto instance = host.createInstance(kBlock);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->hasEditor());

    std::atomic<bool> audioRunning{ true };
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(instance->getTotalNumInputChannels(), kBlock);
        juce::MidiBuffer midi;
        long start = 0;
        while (audioRunning.load())
        {
            fillSine(buffer, 0.5, start);
            instance->processBlock(buffer, midi);
            start += kBlock;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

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
    audioRunning = false;
    audio.join();
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing
