#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::chrome
{

/// The library's dark look for juce::PopupMenus: a gradient body with a thin outline, rounded
/// highlight rows with an accent bar, a drawn tick and sub-menu arrow, and the platform-scaled
/// menu font. Controls own one and hand it to the menus they show. Message thread.
class PopupMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /// Sets the popup menu's background, text, highlight and highlighted-text colours from the sheet.
    PopupMenuLookAndFeel();
    ~PopupMenuLookAndFeel() override = default;

    /// Paints the menu window's background over width x height pixels.
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;

    /// Paints one row; the shortcut text, the icon and the explicit text colour are not shown.
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;

    /// Plain font of 12 x the platform font scale (18 px).
    juce::Font getPopupMenuFont() override;

    /// 0: rows start at the window edge.
    int getPopupMenuBorderSize() override;
};

} // namespace tarvesh::ui_pro::chrome
