#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tarvesh::ui_pro::controls
{

/// The collections of the preset browser's navigation. Factory and User are also the two kinds a
/// preset row can be of.
enum class PresetCategory : std::int32_t
{
    All = 0,       ///< every row the owner listed
    Factory = 1,   ///< rows of kind Factory
    User = 2,      ///< rows of kind User
    Recent = 3,    ///< rows marked recent
    Favorites = 4, ///< rows marked favourite
};

/// The navigation label of a collection ("All Presets", "Factory", "User", "Recent", "Favorites");
/// any other value reads as "All Presets". Any thread.
inline juce::String presetCategoryLabel(PresetCategory category)
{
    switch (category)
    {
    case PresetCategory::Factory:
        return "Factory";
    case PresetCategory::User:
        return "User";
    case PresetCategory::Recent:
        return "Recent";
    case PresetCategory::Favorites:
        return "Favorites";
    case PresetCategory::All:
        break;
    }
    return "All Presets";
}

} // namespace tarvesh::ui_pro::controls
