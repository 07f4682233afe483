// The knob's value field in the whole editor, as a host shows it: a press anywhere else closes it
// without writing, and it never offers a value older than the parameter's.
#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/ScopedDesktopWindow.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;

TEST(PluginEditorKnobField, APressElsewhereCancelsAndReopeningShowsTheHostsLatestValue)
{
    PluginProcessor processor;
    PluginEditor editor(processor);
    editor.setSize(1440, 710);
    editor.setVisible(true);
    ui_pro::uitest::ScopedDesktopWindow window(editor);
    ASSERT_NE(window.getPeer(), nullptr);
    ui_pro::uitest::SimulatedMouse mouse(editor);
    auto& knob = editor.bottomControls->thresholdKnob; // the active band's threshold: mid, lane A
    auto& threshold = test_support::hostParameter(processor, ids::bandMidAThresholdDb);
    const auto valueCentre = editor.getLocalArea(&knob, knob.getValueBounds()).getCentre().toFloat();

    mouse.doubleClick(valueCentre);
    ASSERT_TRUE(knob.isValueEditorOpen());
    const auto opened = knob.valueEditor.getText();

    // The host moves the parameter while the field is open: the field follows.
    threshold.setValueNotifyingHost(threshold.convertTo0to1(-16.0f));
    ui_pro::uitest::pumpMessages(30);
    const auto moved = knob.getValueText();
    ASSERT_NE(moved, opened);
    EXPECT_EQ(knob.valueEditor.getText(), moved);

    // A press on the chart, where the focus never moves in a host's window, closes the field
    // and writes nothing.
    mouse.click(editor.getLocalArea(&editor.chartA, editor.chartA.getLocalBounds()).getCentre().toFloat());
    EXPECT_FALSE(knob.isValueEditorOpen());
    ui_pro::uitest::pumpMessages(30);
    EXPECT_NEAR(threshold.convertFrom0to1(threshold.getValue()), -16.0f, 0.05f);

    // A change while it is closed, then open again: the latest value.
    threshold.setValueNotifyingHost(threshold.convertTo0to1(-24.0f));
    ui_pro::uitest::pumpMessages(30);
    mouse.doubleClick(valueCentre);
    ASSERT_TRUE(knob.isValueEditorOpen());
    EXPECT_EQ(knob.valueEditor.getText(), knob.getValueText());
    EXPECT_TRUE(knob.valueEditor.getText().contains("-24"));
    knob.cancelValueTextEdit();
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
