#include "ui_pro/plugin/HostParameterIndexProperty.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::plugin
{
namespace
{

TEST(HostParameterIndexProperty, HasItsFixedNameAndIsMadeOnce)
{
    EXPECT_EQ(hostParameterIndexProperty().toString(), juce::String("tarveshHostParameterIndex"));
    EXPECT_EQ(&hostParameterIndexProperty(), &hostParameterIndexProperty());
    EXPECT_EQ(hostParameterIndexProperty(), juce::Identifier("tarveshHostParameterIndex"));
}

TEST(HostParameterIndexProperty, HoldsAControlsIndexAsAComponentProperty)
{
    juce::Component control;
    EXPECT_FALSE(control.getProperties().contains(hostParameterIndexProperty()));

    control.getProperties().set(hostParameterIndexProperty(), 42);
    EXPECT_EQ(static_cast<int>(control.getProperties()[hostParameterIndexProperty()]), 42);
}

} // namespace
} // namespace tarvesh::ui_pro::plugin
