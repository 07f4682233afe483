#pragma once

#include "ui_pro/style/StyleSheet.h"

// The steps that build the style sheet; only StyleSheet.cpp calls them.
namespace tarvesh::ui_pro::style::detail
{

/// Assigns the colours, accent scale, general records, slots and the records of other products,
/// with design (unscaled) font sizes.
void assignGeneralRecords(StyleSheet& sheet);

/// Assigns the per-control records, with design (unscaled) font sizes.
void assignControlRecords(StyleSheet& sheet);

/// Multiplies every font-size field of every sub-record by the scale; tracking values, stroke
/// widths and factors stay as they are.
void scaleFontSizes(StyleSheet& sheet, float scale);

} // namespace tarvesh::ui_pro::style::detail
