#pragma once

// Preset rows for the preset selector's tests: one small list that exercises every browse rule,
// and numbered lists of any length.

#include "ui_pro/controls/presets/PresetRow.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace tarvesh::ui_pro::controls::presettest
{

/// A row with these fields; the others keep their defaults.
inline PresetRow makeRow(int index, juce::String name, PresetCategory kind, juce::String category, juce::String author)
{
    PresetRow row;
    row.index = index;
    row.name = std::move(name);
    row.kind = kind;
    row.category = std::move(category);
    row.author = std::move(author);
    return row;
}

/// Six rows that exercise every rule: factory and user rows; categories "Bus"/"bus" and
/// "Mastering"/"  mastering " and authors "Tarvesh"/"tarvesh" that differ only in case (and
/// blanks); "b", "A" and " a " (indexes 3, 2, 1) that tie by name; "Zeta", found by the search
/// "secret" only through a tag; current flags on 1, 5 and -1; and a row with index -1 that matches
/// everything but is never shown. Normalised, the rows keep the current flag on index 1 only
/// (and on -1).
inline std::vector<PresetRow> fixtureRows()
{
    std::vector<PresetRow> rows;

    rows.push_back(makeRow(3, "b", PresetCategory::Factory, "Bus", "Tarvesh"));
    rows.back().mode = "Glue";
    rows.back().description = "Gentle bus glue.";
    rows.back().tags = { "drums" };

    rows.push_back(makeRow(2, "A", PresetCategory::User, "bus", "Alice"));
    rows.back().mode = "Punch";
    rows.back().description = "Punchy DRUMS up front.";
    rows.back().isFavourite = true;

    rows.push_back(makeRow(1, " a ", PresetCategory::Factory, "Mastering", "Tarvesh"));
    rows.back().isCurrent = true;
    rows.back().isRecent = true;

    rows.push_back(makeRow(7, "Zeta", PresetCategory::User, "Vocal", "bob"));
    rows.back().mode = "Air";
    rows.back().description = "Bright top.";
    rows.back().tags = { " secret ", "", "   " };

    rows.push_back(makeRow(5, "Mid Lift", PresetCategory::Factory, "  mastering ", "tarvesh"));
    rows.back().isCurrent = true;

    rows.push_back(makeRow(-1, "Hidden secret", PresetCategory::Factory, "Ghosts", "Nobody"));
    rows.back().isCurrent = true;
    rows.back().isFavourite = true;
    rows.back().isRecent = true;
    rows.back().tags = { "secret", "drums" };

    return rows;
}

/// count factory rows "Preset 000".."Preset <count-1>" with indexes 0..count-1, so the name order
/// is the index order; categories cycle through "Bus", "Drums", "Mastering".
inline std::vector<PresetRow> numberedRows(int count)
{
    static const char* const categories[] = { "Bus", "Drums", "Mastering" };
    std::vector<PresetRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(makeRow(i, "Preset " + juce::String(i).paddedLeft('0', 3), PresetCategory::Factory,
                               categories[i % 3], "Tarvesh"));
    return rows;
}

} // namespace tarvesh::ui_pro::controls::presettest
