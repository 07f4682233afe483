#pragma once

#include "ui_pro/controls/presets/PresetCategory.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tarvesh::ui_pro::controls
{

/// One preset as the owner describes it to the preset selector; a plain value, copied freely. The
/// selector trims every text and fills empty ones with a fallback when the rows arrive.
struct PresetRow
{
    std::int32_t index = -1;                    ///< the owner's id of the preset; negative: never shown or chosen
    juce::String name;                          ///< display name ("Untitled" when blank)
    PresetCategory kind = PresetCategory::User; ///< Factory or User
    bool isCurrent = false;                     ///< the preset the owner has loaded
    bool isFavourite = false;                   ///< listed under "Favorites"
    bool isRecent = false;                      ///< listed under "Recent"
    juce::String category;                      ///< column "CATEGORY" and the category filter
    juce::String author;                        ///< column "AUTHOR" and the author filter
    juce::String mode;                          ///< column "MODE" and the inspector subtitle
    juce::String description;                   ///< inspector description
    juce::StringArray tags;                     ///< searched; chips in the inspector
    juce::String created;                       ///< free text shown as "Created"
    juce::String modified;                      ///< free text shown as "Modified"
};

} // namespace tarvesh::ui_pro::controls
