#pragma once

// Table checks for plain records: one row per field, named so a failure says which field.

#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <type_traits>

namespace tarvesh::ui_pro::uitest
{

/// One field: its name, the value read and the value expected.
template <typename Value>
struct FieldRow
{
    const char* name;
    Value actual;
    Value expected;
};

/// A colour field with its expected value as 0xAARRGGBB.
struct ColourRow
{
    const char* name;
    juce::Colour actual;
    juce::uint32 expectedArgb;
};

/// Checks every row (floats to within four units in the last place).
template <typename Value>
void expectFields(std::initializer_list<FieldRow<Value>> rows)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        if constexpr (std::is_floating_point_v<Value>)
            EXPECT_FLOAT_EQ(row.actual, row.expected);
        else
            EXPECT_EQ(row.actual, row.expected);
    }
}

/// Checks every colour row.
inline void expectColours(std::initializer_list<ColourRow> rows)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.actual, juce::Colour(row.expectedArgb));
    }
}

} // namespace tarvesh::ui_pro::uitest
