/*
 * Checks the marking of a component with the host index of the parameter it controls, and the
 * lookup that finds that index. markHostParameterIndex stores the parameter's index in a component
 * property, and clearHostParameterIndex removes it. findHostParameterIndex reads that property on
 * the component and then on each ancestor up to the given top. It accepts only a whole number from
 * 0 to below the parameter count. It returns -1 when nothing up to the top qualifies; marks above
 * the top are never read.
 */
#include "plugin/editor/bindings/HostParameterIndexMark.h"

#include "ui_pro/plugin/HostParameterIndexProperty.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// The count every lookup is given; an index equal to it is refused.
constexpr int kParameterCount = 90;

// Sets the property directly rather than through markHostParameterIndex, so a value of any var
// type can be stored.
void mark(juce::Component& component, const juce::var& value)
{
    component.getProperties().set(ui_pro::plugin::hostParameterIndexProperty(), value);
}

TEST(HostParameterIndexMarkTest, MarksAndClearsAControlWithItsParametersIndex)
{
    juce::AudioParameterFloat parameter(juce::ParameterID{ "p", 1 }, "P", 0.0f, 1.0f, 0.5f);
    juce::Component control;
    markHostParameterIndex(control, parameter);
    // A parameter outside a processor has index -1: no mark a lookup would take.
    EXPECT_EQ(static_cast<int>(control.getProperties()[ui_pro::plugin::hostParameterIndexProperty()]), -1);
    // The -1 mark is refused, and with the control as its own top there is nothing above it to
    // search.
    EXPECT_EQ(findHostParameterIndex(control, control, kParameterCount), -1);
    mark(control, 12);
    EXPECT_EQ(findHostParameterIndex(control, control, kParameterCount), 12);
    clearHostParameterIndex(control);
    EXPECT_FALSE(control.getProperties().contains(ui_pro::plugin::hostParameterIndexProperty()));
}

TEST(HostParameterIndexMarkTest, OnlyAWholeIndexBelowTheParameterCountCounts)
{
    struct Case
    {
        const char* name;
        juce::var property;
        int expected; ///< 7 is the marked parent's index
    };
    // A mark counts only if it is a whole number from 0 to below the count: 3.0 counts as 3. By
    // contrast 3.5, the text "4", true and a number too large are refused, and the lookup climbs
    // to the parent's 7.
    const Case cases[] = {
        { "int", 5, 5 },
        { "zero", 0, 0 },
        { "last index", kParameterCount - 1, kParameterCount - 1 },
        { "int64", juce::var(static_cast<juce::int64>(11)), 11 },
        { "whole double", 3.0, 3 },
        { "fraction", 3.5, 7 },
        { "negative", -1, 7 },
        { "the parameter count", kParameterCount, 7 },
        { "too large int64", juce::var(static_cast<juce::int64>(1) << 40), 7 },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), 7 },
        { "infinity", std::numeric_limits<double>::infinity(), 7 },
        { "numeric text", "4", 7 },
        { "other text", "abc", 7 },
        { "bool", true, 7 },
        { "none", juce::var(), 7 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::Component parent;
        juce::Component control;
        parent.addChildComponent(control);
        mark(parent, 7);
        // The void case leaves the control unmarked, so the lookup goes straight to the parent.
        if (! c.property.isVoid())
            mark(control, c.property);
        EXPECT_EQ(findHostParameterIndex(control, parent, kParameterCount), c.expected);
    }
}

TEST(HostParameterIndexMarkTest, AChildPartReportsItsControlAndNothingAboveTheTopCounts)
{
    juce::Component above;
    juce::Component top;
    juce::Component control;
    juce::Component part;
    juce::Component unmarked;
    above.addChildComponent(top);
    top.addChildComponent(control);
    top.addChildComponent(unmarked);
    control.addChildComponent(part);
    // above lies beyond the top passed in, so its 9 is never returned.
    mark(above, 9);
    mark(control, 4);

    // part is unmarked and reports its parent control's 4.
    EXPECT_EQ(findHostParameterIndex(part, top, kParameterCount), 4);
    EXPECT_EQ(findHostParameterIndex(control, top, kParameterCount), 4);
    // unmarked's only ancestor within the top is top itself, which is not yet marked.
    EXPECT_EQ(findHostParameterIndex(unmarked, top, kParameterCount), -1);
    EXPECT_EQ(findHostParameterIndex(top, top, kParameterCount), -1);
    mark(top, 2);
    // Once top holds a mark, unmarked finds it.
    EXPECT_EQ(findHostParameterIndex(unmarked, top, kParameterCount), 2);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
