/*
 * A one-line drop-down that draws a plate face with an optional title, the selected item's label
 * and a chevron, and opens a popup menu of the items on a click. Items are held by value and found
 * by id, and selectedId is the only selection state. setItems, setSelectedId, triggerSelectId and
 * the menu's callback change it. The menu goes through triggerSelectId, so a menu choice passes
 * the same enabled checks as one made in code.
 */
#include "ui_pro/controls/inputs/CompactChoiceControl.h"

#include "ui_pro/controls/ButtonFaces.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PlatformScale.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr int kMinimumMenuWidth = 140;
constexpr int kChoiceMenuItemHeight = 25;
/// The title column: the text's width plus this gap, within these limits.
constexpr int kTitleGap = 6;
constexpr int kMinimumTitleWidth = 38;
constexpr int kMaximumTitleWidth = 76;

/// The title on one line in the area, left-justified and vertically centred: condensed to fit as
/// far as the font's usual limit, and past that cut short at a whole letter, without an ellipsis.
void drawTitle(juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<int> area)
{
    const auto box = area.toFloat();
    juce::GlyphArrangement glyphs;
    // The text is condensed only when it would fit at the font's minimum horizontal scale. A
    // longer text is cut at whole glyphs one unit short of the box's width, then placed
    // centred-left.
    if (font.getStringWidthFloat(text) * juce::Font::getDefaultMinimumHorizontalScaleFactor() <= box.getWidth())
    {
        glyphs.addFittedText(font, text, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                             juce::Justification::centredLeft, 1);
    }
    else
    {
        glyphs.addCurtailedLineOfText(font, text, 0.0f, 0.0f, box.getWidth() - 1.0f, false);
        glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                             juce::Justification::centredLeft);
    }
    glyphs.draw(g);
}

} // namespace

CompactChoiceControl::CompactChoiceControl(juce::String initialTitle) : title(std::move(initialTitle))
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

CompactChoiceControl::~CompactChoiceControl() = default;

void CompactChoiceControl::setTitle(juce::String newTitle)
{
    assignAndRepaintIfChanged(*this, title, std::move(newTitle));
}

void CompactChoiceControl::setAccentColour(juce::Colour newColour)
{
    assignAndRepaintIfChanged(*this, accentColour, newColour);
}

void CompactChoiceControl::setItems(std::vector<Item> newItems)
{
    items = std::move(newItems);
    // A selected id that survives into the new list is kept; otherwise the first item becomes
    // selected, without notifying. An empty list leaves the old id in place, and that id then
    // finds no label.
    if (findItem(selectedId) == nullptr && ! items.empty())
        selectedId = items.front().id;
    repaint();
}

void CompactChoiceControl::setSelectedId(int id, juce::NotificationType notification)
{
    // An unknown or already selected id does nothing. The item's enabled flag is not checked here,
    // and any notification type other than dontSendNotification calls onChange at once.
    if (findItem(id) == nullptr || id == selectedId)
        return;

    selectedId = id;
    repaint();
    if (notification != juce::dontSendNotification && onChange)
        onChange(id);
}

juce::String CompactChoiceControl::getSelectedLabel() const
{
    const auto* item = findItem(selectedId);
    return item != nullptr ? item->label : juce::String();
}

std::optional<CompactChoiceControl::Item> CompactChoiceControl::itemForId(int id) const
{
    if (const auto* item = findItem(id))
        return *item;
    return std::nullopt;
}

const CompactChoiceControl::Item* CompactChoiceControl::findItem(int id) const
{
    // A linear search; with duplicate ids the first match wins. The pointer is good only until the
    // list is next replaced.
    const auto found = std::find_if(items.begin(), items.end(), [id](const Item& item) { return item.id == id; });
    return found != items.end() ? &*found : nullptr;
}

bool CompactChoiceControl::triggerSelectId(int id)
{
    const auto* item = findItem(id);
    // Returns false when the control is disabled, the id is unknown or its item is disabled.
    // Otherwise it returns true, even when the id was already selected and nothing changed.
    if (! isEnabled() || item == nullptr || ! item->enabled)
        return false;

    if (id != selectedId)
    {
        selectedId = id;
        repaint();
        if (onChange)
            onChange(id);
    }
    return true;
}

void CompactChoiceControl::showMenu()
{
    if (! isEnabled() || items.empty())
        return;

    juce::PopupMenu menu;
    menu.setLookAndFeel(&popupLookAndFeel);
    for (size_t i = 0; i < items.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, items[i].label, items[i].enabled, items[i].id == selectedId);

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(this)
                             .withTargetScreenArea(getScreenBounds())
                             .withMinimumWidth(std::max(getWidth(), kMinimumMenuWidth))
                             .withStandardItemHeight(kChoiceMenuItemHeight)
                             .withDeletionCheck(*this);

    // The menu outlives nothing it does not own: its result reaches the control only while the
    // control exists, and is applied by position to the list of that moment.
    menu.showMenuAsync(options,
                       [safeThis = juce::Component::SafePointer<CompactChoiceControl>(this)](int result)
                       {
                           if (safeThis == nullptr || result <= 0)
                               return;
                           // Example: result 3 names items[2]; if the list has since shrunk to two
                           // items, the result is dropped.
                           const auto index = static_cast<size_t>(result - 1);
                           if (index < safeThis->items.size())
                               safeThis->triggerSelectId(safeThis->items[index].id);
                       });
}

void CompactChoiceControl::mouseUp(const juce::MouseEvent& e)
{
    // mouseWasClicked rejects drags, and the release must land inside the control.
    if (e.mouseWasClicked() && getLocalBounds().toFloat().contains(e.position))
        showMenu();
}

void CompactChoiceControl::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return;

    drawPlateButtonFace(g, bounds.toFloat(), false, false, false, {});

    const auto& sheetColours = style::colors();
    const bool enabled = isEnabled();
    const float textAlpha = enabled ? 1.0f : 0.38f;
    const int x = bounds.getX();
    const int y = bounds.getY();
    const int h = bounds.getHeight();
    auto content = juce::Rectangle<int>(x + 8, y, std::max(0, bounds.getWidth() - 16), h);

    if (title.isNotEmpty())
    {
        const auto titleText = title + ":";
        const auto titleFont = style::makeFont(10.0f * style::platformFontScale(), juce::Font::bold);
        const int measured = static_cast<int>(std::ceil(titleFont.getStringWidthFloat(titleText)));
        // The title column is the text's width plus the gap, at least 38, and at most 76 or the
        // content width, whichever is less. Examples: text 20 wide gives 38, text 50 gives 56 and
        // text 90 gives 76. In a content box 30 wide, every title gets 30.
        const int titleWidth = std::min(std::max(measured + kTitleGap, kMinimumTitleWidth),
                                        std::min(kMaximumTitleWidth, content.getWidth()));
        g.setColour(sheetColours.textSecondary.withAlpha(textAlpha));
        // A title longer than its column keeps the gap too: the label begins after it.
        drawTitle(g, titleText, titleFont, content.removeFromLeft(titleWidth).withTrimmedRight(kTitleGap));
    }

    // The chevron takes the rightmost 18 pixels, or all that remains if there is less, and the
    // label gets the space between.
    const auto arrowBox = content.removeFromRight(std::min(18, content.getWidth()));

    // Shortened, never condensed: a condensed line is what ran letters into one another at the
    // small sizes of a small window.
    g.setFont(style::makeFont(11.5f * style::platformFontScale()));
    g.setColour(sheetColours.textPrimary.withAlpha(textAlpha));
    g.drawText(getSelectedLabel(), content, juce::Justification::centredLeft, true);

    const auto cx = static_cast<float>(arrowBox.getX() + arrowBox.getWidth() / 2);
    // The chevron is a V, 8 wide and 4 tall, centred in the arrow box and set one pixel below the
    // middle.
    const auto cy = static_cast<float>(y + h / 2 + 1);
    juce::Path chevron;
    chevron.startNewSubPath(cx - 4.0f, cy - 2.0f);
    chevron.lineTo(cx, cy + 2.0f);
    chevron.lineTo(cx + 4.0f, cy - 2.0f);
    g.setColour(sheetColours.textSecondary.withAlpha(enabled ? 0.95f : 0.28f));
    g.strokePath(chevron, juce::PathStrokeType(1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace tarvesh::ui_pro::controls
