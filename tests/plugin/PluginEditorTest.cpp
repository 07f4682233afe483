// The editor until the product editor replaces it: the product name above a generic view of
// the processor's parameters.
#include "plugin/PluginEditor.h"

#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// Searches only direct children and returns the first whose dynamic type matches, or nullptr if
// none does.
template <typename ComponentType>
ComponentType* findChild(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* match = dynamic_cast<ComponentType*>(child))
            return match;
    return nullptr;
}

TEST(PluginEditorTest, TheProcessorCreatesAnEditorHoldingIt)
{
    PluginProcessor processor;
    // The caller owns the editor that createEditor returns, so the unique_ptr deletes it when the
    // test ends.
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    auto* ours = dynamic_cast<PluginEditor*>(editor.get());
    ASSERT_NE(ours, nullptr);
    // Both the editor's own reference and the JUCE base class's processor must name this one
    // processor.
    EXPECT_EQ(&ours->pluginProcessor, &processor);
    EXPECT_EQ(&editor->processor, &processor);
}

TEST(PluginEditorTest, ShowsTheProductNameAboveEveryParameter)
{
    PluginProcessor processor;
    PluginEditor editor(processor);
    EXPECT_GT(editor.getWidth(), 0);
    EXPECT_GT(editor.getHeight(), 0);

    auto* title = findChild<juce::Label>(editor);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), "KestovaBusComp");
    auto* view = findChild<juce::GenericAudioProcessorEditor>(editor);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(&view->processor, static_cast<juce::AudioProcessor*>(&processor));
    // The view starts at or below the title and reaches the editor's bottom edge, so it fills the
    // space under the title.
    EXPECT_GE(view->getY(), title->getBottom());
    EXPECT_EQ(view->getBottom(), editor.getHeight());

    // After a resize to 900 wide, the view must follow to the full width, and a snapshot paints at
    // that size.
    editor.setSize(900, 500);
    EXPECT_EQ(view->getWidth(), 900);
    const auto image = editor.createComponentSnapshot(editor.getLocalBounds());
    EXPECT_EQ(image.getWidth(), 900);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
