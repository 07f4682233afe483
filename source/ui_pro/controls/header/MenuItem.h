#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tarvesh::ui_pro::controls
{

/// Row type of a header-menu entry; only Action, Link and Toggle can be chosen.
enum class MenuItemKind : std::int32_t
{
    Action = 0,
    Link = 1,
    Toggle = 2,
    Separator = 3,
    Header = 4,
    Info = 5,
};

/// One header-menu entry, copied by value. The owner dispatches on id; the menu only shows it.
struct MenuItem
{
    juce::String id;                         ///< a blank id makes the entry inert
    MenuItemKind kind = MenuItemKind::Action;
    juce::String label;                      ///< main text (upper-cased for a Header)
    juce::String description;                ///< optional second line
    juce::String url;                        ///< address of a Link (a blank url makes it inert)
    juce::String section;                    ///< group name for the owner; not drawn
    bool enabled = true;                     ///< false makes the entry inert and grey
    bool checked = false;                    ///< a Toggle shows a tick when set
    bool useAlternateTextColour = false;     ///< an active entry's label in the alternate (red) colour
};

} // namespace tarvesh::ui_pro::controls
