// The undo history under host automation with the editor open: the power toggle's step, then
// a host automating through either wrapper while the editor's loop runs. The step stays within
// the undo manager's limit, and Control+Z takes back the toggle and what the host changed since.
#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/HostAutomation.h"
#include "support/ProcessorFixture.h"
#include "support/UndoHistory.h"
#include "ui_pro/support/KeyboardInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::HostRoad;

TEST(UndoStepCoalescerEditorTest, ControlZAfterAutomationTakesBackTheLastStepWithinTheLimit)
{
    for (const HostRoad road : { HostRoad::Vst3, HostRoad::Clap })
    {
        SCOPED_TRACE(test_support::hostRoadName(road));
        PluginProcessor processor;
        PluginEditor editor{ processor };
        test_support::startWithEmptyUndoHistory(processor);
        test_support::RandomHostAutomation automation(processor, road, test_support::kAutomationSeed);
        const std::vector<float> before = test_support::liveRawValues(processor, automation.parameters());

        editor.master.powerButton.onClick(); // the power toggle: "Toggle Plugin Active"
        // 10 s of a host's blocks at 48 kHz in blocks of 256, ten value events each.
        test_support::automateBlocks(processor, automation, 1875, test_support::kEventsPerBlock,
                                     test_support::kBlocksBetweenRecordings);
        EXPECT_LE(processor.undoManager.getNumberOfUnitsTakenUpByStoredCommands(), test_support::kUndoUnitLimit);
        EXPECT_EQ(processor.undoManager.getUndoDescription(), "Toggle Plugin Active");

        const juce::KeyPress controlZ('z', juce::ModifierKeys::ctrlModifier, 0x1A);
        ASSERT_TRUE(ui_pro::uitest::pressKey(editor, controlZ));
        EXPECT_EQ(test_support::liveRawValues(processor, automation.parameters()), before);
        EXPECT_FALSE(processor.undoManager.canUndo());
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
