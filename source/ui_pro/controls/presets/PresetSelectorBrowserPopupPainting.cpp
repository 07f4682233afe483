/*
 * Paints the whole browser popup in fixed popup coordinates. It draws the frame first, then the
 * top row, navigation, table, inspector and status line; the inspector also draws the plug-in
 * preview and the action buttons. Each part reads the owner's rows and browse state at paint time,
 * and no values are cached between paints. drawBox is shared by the top-row boxes and the action
 * buttons. drawCenterTable is the only painter that writes state: it stores the clamped scroll
 * offset before drawing the rows.
 */
#include "ui_pro/controls/presets/PresetSelectorBrowserPopup.h"

#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr float kBoxCorner = 4.0f;
// Multiplies the alpha of a disabled box's fill, outline and text alike.
constexpr float kDisabledAlpha = 0.42f;
constexpr int kBoxTextInset = 10;
constexpr int kStatusTextInset = 16;
constexpr float kMinimumBrowserTextSqueeze = 0.7f; // narrowest horizontal scale before a box or chip label is cut

// The width is kept at least zero: a 90 px button with an inset of 10 keeps 70 px, while an inset
// wider than half the box leaves an empty rectangle instead of a negative one.
juce::Rectangle<int> reducedLeftAndRight(juce::Rectangle<int> r, int inset)
{
    return { r.getX() + inset, r.getY(), std::max(r.getWidth() - 2 * inset, 0), r.getHeight() };
}

void drawLeft(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    // Text too wide for its area is cut with an ellipsis.
    g.drawText(text, area, juce::Justification::centredLeft, true);
}

/// A label column and a value column of the inspector.
void drawDetail(juce::Graphics& g, const char* label, const juce::String& value, int y)
{
    // The label column is 72 px at x 834 and the value column 114 px at x 906; together they fill
    // the 186 px inspector column.
    const auto& colours = style::colors();
    g.setColour(colours.textMuted);
    drawLeft(g, label, { 834, y, 72, 24 });
    g.setColour(colours.textPrimary);
    drawLeft(g, value, { 906, y, 114, 24 });
}

/// Whether the row is the loaded preset: flagged by the owner or shown on the strip.
bool isLoaded(const PresetRow& row, const PresetSelector& selector)
{
    // Either signal is enough: the row's own flag or a match with the owner's current index.
    return row.isCurrent || row.index == selector.getCurrentIndex();
}

} // namespace

void PresetSelector::BrowserPopup::paint(juce::Graphics& g)
{
    const auto& colours = style::colors();
    // Inset by half a pixel so the 1 px outline lands on whole pixels.
    const auto frame = style::halfPixelInset(getLocalBounds());
    const auto corner = static_cast<float>(style::radii().medium);
    g.setColour(colours.surfaceRaised);
    g.fillRoundedRectangle(frame, corner);
    g.setColour(colours.border);
    g.drawRoundedRectangle(frame, corner, 1.0f);

    drawTopRow(g);
    drawLeftNavigation(g);
    drawCenterTable(g);
    drawInspector(g);
    drawStatusLine(g);
}

void PresetSelector::BrowserPopup::drawBox(juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& label,
                                           bool active, bool enabled) const
{
    const auto& colours = style::colors();
    const float alpha = enabled ? 1.0f : kDisabledAlpha;
    const auto box = style::halfPixelInset(bounds);
    // An active box gets a 20% accent tint and an accent outline and text; a disabled one fades
    // everything to 42% of its alpha.
    g.setColour((active ? colours.accent.withAlpha(0.2f) : colours.surfaceDeep).withMultipliedAlpha(alpha));
    g.fillRoundedRectangle(box, kBoxCorner);
    g.setColour((active ? colours.accent : colours.border).withMultipliedAlpha(alpha));
    g.drawRoundedRectangle(box, kBoxCorner, 1.0f);
    g.setColour((active ? colours.accent : colours.textSecondary).withMultipliedAlpha(alpha));
    // Squeezed a little before it is cut, so a filter's value stays readable.
    g.drawFittedText(label, reducedLeftAndRight(bounds, kBoxTextInset), juce::Justification::centred, 1,
                     kMinimumBrowserTextSqueeze);
}

void PresetSelector::BrowserPopup::drawTopRow(juce::Graphics& g) const
{
    const auto& colours = style::colors();
    const auto& browse = owner.getBrowseModel();
    const bool search = browse.isSearchActive();
    const bool category = browse.isCategoryFilterActive();
    const bool author = browse.isAuthorFilterActive();

    g.setFont(style::makeFont(style::typography().popupTextSize));
    drawBox(g, getSearchBoxBounds(), {}, search, true); // the search field paints itself on top
    const bool anyFilter = search || category || author;
    // The options button shows "*" while any filter is on, and "..." otherwise.
    drawBox(g, getFilterOptionsButtonBounds(), anyFilter ? "*" : "...", anyFilter, true);
    // A box whose filter is off reads "Category: All" and is drawn inactive.
    drawBox(g, getCategoryBoxBounds(), "Category: " + (category ? browse.getCategoryFilter() : juce::String("All")),
            category, true);
    drawBox(g, getAuthorBoxBounds(), "Author: " + (author ? browse.getAuthorFilter() : juce::String("All")), author,
            true);
    // The sort box is always drawn active because one sort order is always in force.
    drawBox(g, getSortBoxBounds(), browse.getSortMode() == PresetSortMode::ZToA ? "Sort: Z -> A" : "Sort: A -> Z", true,
            true);

    g.setColour(colours.textSecondary);
    g.drawText("X", getCloseButtonBounds(), juce::Justification::centred, true);
}

void PresetSelector::BrowserPopup::drawLeftNavigation(juce::Graphics& g) const
{
    const auto& colours = style::colors();
    const auto& type = style::typography();
    const auto pane = PresetSelector::getBrowserLeftNavigationBounds();

    g.setColour(colours.border);
    // A border line along the navigation pane's right edge separates it from the table.
    g.drawVerticalLine(pane.getRight(), static_cast<float>(pane.getY()), static_cast<float>(pane.getBottom()));

    g.setColour(colours.textSecondary);
    g.setFont(style::makeFont(type.headingSize, juce::Font::bold));
    drawLeft(g, "COLLECTIONS", { 16, 72, 208, 20 });

    g.setFont(style::makeFont(type.popupTextSize));
    for (int entry = 0; entry < kNavigationEntryCount; ++entry)
    {
        const auto category = getNavigationCategory(entry);
        const auto bounds = getNavigationEntryBounds(entry);
        const auto plate = style::halfPixelInset(bounds);
        // The entry matching the owner's active collection gets the accent plate, outline and
        // text.
        const bool active = category == owner.getActiveCategory();
        if (active)
        {
            g.setColour(colours.accent.withAlpha(0.18f));
            g.fillRoundedRectangle(plate, kBoxCorner);
            g.setColour(colours.accent);
            g.drawRoundedRectangle(plate, kBoxCorner, 1.0f);
        }
        else
        {
            g.setColour(colours.surfaceDeep.withAlpha(0.12f));
            g.fillRoundedRectangle(plate, kBoxCorner);
        }

        // The name and the collection count share one text area from x 30 to 210, the name aligned
        // left and the count right.
        const juce::Rectangle<int> text { 30, bounds.getY(), 180, bounds.getHeight() };
        g.setColour(active ? colours.accent : colours.textPrimary);
        drawLeft(g, presetCategoryLabel(category), text);
        g.drawText(juce::String(owner.getCollectionCount(category)), text, juce::Justification::centredRight, true);
    }
}

void PresetSelector::BrowserPopup::drawCenterTable(juce::Graphics& g)
{
    const auto& colours = style::colors();
    const auto& type = style::typography();
    const auto pane = PresetSelector::getBrowserCenterTableBounds();
    const auto header = getTableHeaderBounds();

    g.setColour(colours.border);
    g.drawVerticalLine(pane.getRight(), static_cast<float>(pane.getY()), static_cast<float>(pane.getBottom()));
    g.drawHorizontalLine(header.getBottom(), static_cast<float>(pane.getX()), static_cast<float>(pane.getRight()));

    g.setColour(colours.textMuted);
    g.setFont(style::makeFont(type.tableTextSize, juce::Font::bold));
    // Header columns use the same x positions and widths as the row cells drawn below.
    drawLeft(g, "PRESET NAME", { 302, 70, 188, 34 });
    drawLeft(g, "CATEGORY", { 500, 70, 96, 34 });
    drawLeft(g, "AUTHOR", { 602, 70, 98, 34 });
    drawLeft(g, "MODE", { 714, 70, 80, 34 });

    // Stored, not only used: the list may have shrunk since the last scroll, for example after a
    // new search, and later scrolling and hit testing must start from a valid offset.
    scrollOffset = clampedScrollOffset(scrollOffset);

    // Each paint takes the rows as they are now; nothing is cached between paints.
    const auto visible = owner.getVisibleRows();
    const int count = static_cast<int>(visible.size());
    const int rowsShown = getRowsShown();
    const int selectedIndex = owner.getBrowserSelectedPresetIndex();
    g.setFont(style::makeFont(type.popupTextSize));
    // Stops at the end of the page or the end of the list, whichever comes first.
    for (int pageRow = 0; pageRow < rowsShown && scrollOffset + pageRow < count; ++pageRow)
    {
        const auto& row = *visible[static_cast<size_t>(scrollOffset + pageRow)];
        const auto bounds = getPageRowBounds(pageRow);
        const int y = bounds.getY();
        const int h = bounds.getHeight();
        // Selection is matched by preset index, not by position, so it follows the row when
        // sorting or filtering moves it.
        const bool selected = row.index == selectedIndex;

        // The plate sits 1 px inside the row on each side, and its height is clamped at zero for
        // very short rows.
        const auto plate =
            style::withSizesClampedAtZero(239.0f, static_cast<float>(y + 1), 568.0f, static_cast<float>(h - 2));
        g.setColour(selected ? colours.accent.withAlpha(0.22f) : colours.surfaceDeep.withAlpha(0.2f));
        g.fillRoundedRectangle(plate, kBoxCorner);
        if (selected)
        {
            g.setColour(colours.accent.withAlpha(0.7f));
            g.drawRoundedRectangle(plate, kBoxCorner, 1.0f);
        }

        if (row.isFavourite)
        {
            g.setColour(colours.accent);
            g.drawText("*", juce::Rectangle<int>(256, y, 28, h), juce::Justification::centred, true);
        }
        // The loaded preset's name is drawn in the accent colour.
        g.setColour(isLoaded(row, owner) ? colours.accent : colours.textPrimary);
        drawLeft(g, row.name, { 302, y, 188, h });
        g.setColour(colours.textSecondary);
        drawLeft(g, row.category, { 500, y, 96, h });
        drawLeft(g, row.author, { 602, y, 98, h });
        drawLeft(g, row.mode, { 714, y, 80, h });
    }

    const auto thumb = getScrollThumbBounds();
    if (thumb.isEmpty())
        return;
    g.setColour(colours.surfaceDeep.withAlpha(0.65f));
    // The track is drawn only when there is a thumb; its rectangle matches the scroll-track
    // constants used to place the thumb.
    g.fillRoundedRectangle(799.0f, 108.0f, 5.0f, 506.0f, 2.5f);
    g.setColour(colours.textMuted.withAlpha(0.75f));
    g.fillRoundedRectangle(thumb.toFloat(), 2.5f);
    g.setColour(colours.accent.withAlpha(0.55f));
    // The outline is inset half a pixel and its height reduced by one, so the 1 px stroke stays
    // within the thumb.
    g.drawRoundedRectangle(style::withSizesClampedAtZero(799.5f, static_cast<float>(thumb.getY()) + 0.5f, 4.0f,
                                                         static_cast<float>(thumb.getHeight() - 1)),
                           2.5f, 1.0f);
}

void PresetSelector::BrowserPopup::drawInspector(juce::Graphics& g) const
{
    const auto& colours = style::colors();
    const auto& type = style::typography();
    const auto* row = owner.getBrowserSelectedRow();

    g.setColour(colours.textPrimary);
    g.setFont(style::makeFont(type.headingSize, juce::Font::bold));
    // With no selection the inspector shows only "No Preset", the dimmed preview and the action
    // buttons.
    drawLeft(g, row != nullptr ? row->name : juce::String("No Preset"), { 834, 96, 186, 30 });

    g.setColour(colours.textSecondary);
    g.setFont(style::makeFont(type.tableTextSize));
    if (row != nullptr)
        drawLeft(g, row->category + "  -  " + row->mode, { 834, 126, 186, 24 });

    drawPluginPreview(g, row);
    g.setFont(style::makeFont(type.tableTextSize));

    if (row != nullptr)
    {
        drawDetail(g, "Author", row->author, 240);

        g.setColour(colours.textMuted);
        drawLeft(g, "Description", { 834, 272, 186, 20 });
        g.setColour(colours.textSecondary);
        // The description gets at most two lines in a 44 px box.
        g.drawFittedText(row->description, { 834, 294, 186, 44 }, juce::Justification::topLeft, 2);

        // Chips come in tag order and stop at the first that does not fit, so chip i always
        // belongs to tag i.
        const auto chips = getTagChipBounds(row->tags);
        for (size_t i = 0; i < chips.size(); ++i)
        {
            const auto chip = chips[i];
            // The plate, at y 346.5 and 21 px tall, is the 22 px chip inset by half a pixel on its
            // top and left edges.
            const auto plate = style::withSizesClampedAtZero(static_cast<float>(chip.getX()) + 0.5f, 346.5f,
                                                             static_cast<float>(chip.getWidth() - 1), 21.0f);
            g.setColour(colours.surfaceDeep);
            g.fillRoundedRectangle(plate, kBoxCorner);
            g.setColour(colours.border);
            g.drawRoundedRectangle(plate, kBoxCorner, 1.0f);
            g.setColour(colours.textSecondary);
            g.drawFittedText(row->tags[static_cast<int>(i)], reducedLeftAndRight(chip, kBoxTextInset),
                             juce::Justification::centred, 1, kMinimumBrowserTextSqueeze);
        }

        drawDetail(g, "Created", row->created, 374);
        drawDetail(g, "Modified", row->modified, 398);
    }

    drawActionButtons(g);
}

void PresetSelector::BrowserPopup::drawActionButtons(juce::Graphics& g) const
{
    // LOAD is the one accented button; the others are plain boxes. Unavailable ones fade.
    for (int i = 0; i < kActionCount; ++i)
    {
        const auto action = static_cast<Action>(i);
        // LOAD alone is drawn active; each button fades when isActionEnabled rejects its name.
        drawBox(g, getActionButtonBounds(action), getActionLabel(action), action == Action::Load,
                isActionEnabled(getActionName(action)));
    }
}

void PresetSelector::BrowserPopup::drawPluginPreview(juce::Graphics& g, const PresetRow* selected) const
{
    const auto& colours = style::colors();
    const auto& look = style::presetBrowser();
    const auto preview = PresetSelector::getBrowserPreviewBounds();
    const auto frame = style::halfPixelInset(preview);
    g.setColour(look.previewBackground);
    g.fillRoundedRectangle(frame, 5.0f);
    g.setColour(colours.border);
    g.drawRoundedRectangle(frame, 5.0f, 1.0f);

    // The image area is inset 10 px left and right and 17 px top and bottom; the top inset leaves
    // room for the 16 px caption. Sizes are clamped at zero.
    const juce::Rectangle<int> inner { preview.getX() + 10, preview.getY() + 17, std::max(preview.getWidth() - 20, 0),
                                       std::max(preview.getHeight() - 34, 0) };
    const auto& image = owner.getPreviewImage();
    if (image.isValid())
    {
        {
            // The clip is saved and restored around the image, so the reduced clip region does not
            // limit later drawing.
            juce::Graphics::ScopedSaveState state(g);
            g.reduceClipRegion(inner);
            // fillDestination scales the image to cover the whole area; the clip cuts off whatever
            // overflows it.
            g.drawImage(image, inner.toFloat(), juce::RectanglePlacement::fillDestination);
        }
        // A 20% black wash over the image keeps it below the caption and the controls.
        g.setColour(juce::Colours::black.withAlpha(0.2f));
        g.fillRoundedRectangle(inner.toFloat(), 3.5f);
    }
    else
    {
        // A placeholder chart: a faint grid and a curve that lights up when a row is selected.
        const int x0 = preview.getX() + 12;
        const int width = std::max(inner.getWidth() - 4, 0);
        const auto top = static_cast<float>(inner.getY());
        const auto bottom = static_cast<float>(inner.getBottom());
        g.setColour(look.previewGridColour);
        for (int k = 1; k <= 3; ++k)
            g.drawVerticalLine(x0 + (k * width) / 4, top, bottom);
        g.drawHorizontalLine(inner.getY() + inner.getHeight() / 2, static_cast<float>(x0),
                             static_cast<float>(x0 + width));

        const auto px = static_cast<float>(preview.getX());
        const auto py = static_cast<float>(preview.getY());
        juce::Path curve;
        // The curve starts and ends at the grid's edges, and its inner points are fixed offsets
        // from the preview's corner.
        curve.startNewSubPath(static_cast<float>(x0), bottom - 10.0f);
        curve.lineTo(px + 48.0f, py + 45.0f);
        curve.lineTo(px + 84.0f, py + 39.0f);
        curve.lineTo(px + 128.0f, py + 51.0f);
        curve.lineTo(static_cast<float>(x0 + width), py + 35.0f);
        // The curve is drawn at 95% alpha when a row is selected and 35% otherwise.
        g.setColour(look.previewAccent.withAlpha(selected != nullptr ? 0.95f : 0.35f));
        g.strokePath(curve, juce::PathStrokeType(1.5f));
    }

    g.setColour(colours.textMuted);
    g.setFont(style::makeFont(style::typography().tableTextSize));
    drawLeft(g, "PLUGIN PREVIEW", { preview.getX() + 10, preview.getY(), inner.getWidth(), 16 });
}

void PresetSelector::BrowserPopup::drawStatusLine(juce::Graphics& g) const
{
    const auto& colours = style::colors();
    const auto area = reducedLeftAndRight(PresetSelector::getBrowserBottomStatusBounds(), kStatusTextInset);
    g.setFont(style::makeFont(style::typography().tableTextSize));
    g.setColour(colours.textSecondary);
    // Counts every visible row, not just those on the current page.
    drawLeft(g, juce::String(visibleRowCount()) + " presets", area);

    const auto* selected = owner.getBrowserSelectedRow();
    // "Loaded" appears on the right only when the selected row is the loaded preset.
    if (selected != nullptr && isLoaded(*selected, owner))
    {
        g.setColour(colours.accent);
        g.drawText("Loaded", area, juce::Justification::centredRight, true);
    }
}

} // namespace tarvesh::ui_pro::controls
