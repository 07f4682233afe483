/*
 * Implements the preset strip: it paints the init button, arrows and display text, turns mouse
 * releases into callbacks, and passes all browse state to the PresetBrowseModel member, nudging an
 * existing BrowserPopup after each change. Two members, browserOpen and popup, encode three
 * states: closed (false, null), open (true, popup showing) and closing (false, popup hidden until
 * a posted call deletes it). Opening creates or reuses the popup on the top-level component before
 * any callback runs. Every callback is called through a copy and guarded by a SafePointer where
 * the code continues afterwards, because the owner may delete this selector from inside it.
 */
#include "ui_pro/controls/presets/PresetSelector.h"

#include "ui_pro/controls/KeyboardFocusKeeper.h"
#include "ui_pro/controls/OwnedPopupRemoval.h"
#include "ui_pro/controls/presets/PresetSelectorBrowserPopup.h"
#include "ui_pro/controls/presets/PresetSelectorPopupLookAndFeel.h"
#include "ui_pro/style/Canvas.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/MaterialPainters.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

// Widths of the strip's parts; every geometry getter clamps them to the actual width, so a narrow
// strip yields shrinking, never negative, rectangles.
constexpr int kInitButtonWidth = 56;
constexpr int kBodyStart = 64; // the init button and an 8 px gap
constexpr int kArrowButtonWidth = 34;
constexpr int kNameTextInset = 6;
constexpr float kMinimumSelectorTextSqueeze = 0.7f; // narrowest horizontal scale before a text is cut
constexpr int kPopupGap = 8;                // between the strip and the browser
constexpr int kPopupHostMargin = 12;        // kept between the browser and the host's edges

/// A recessed deep panel with a 1 px outline, the strip's look for the init button and the body.
void drawStripPanel(juce::Graphics& g, juce::Rectangle<int> r)
{
    const auto& colours = style::colors();
    const auto panel = style::halfPixelInset(r);
    // A strip squeezed to nothing leaves this rectangle empty and then paints no panel at all.
    if (panel.isEmpty())
        return;
    const auto corner = static_cast<float>(style::radii().control);
    style::drawRecessedPanel(g, panel, colours.surfaceDeep, corner);
    g.setColour(colours.border);
    g.drawRoundedRectangle(panel, corner, 1.0f);
}

} // namespace

// The look-and-feel is made once and outlives every popup, since getPopupLookAndFeel hands out a
// reference to it.
PresetSelector::PresetSelector() : popupLookAndFeel(std::make_unique<PopupLookAndFeel>())
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

PresetSelector::~PresetSelector()
{
    // Runs before any member is destroyed, so a popup built with a reference to this selector,
    // open or still closing, is removed while the selector is whole.
    closeBrowser();
}

void PresetSelector::setPresetState(int index, int count, juce::String name)
{
    currentIndex = index;
    // Only the count is floored; an index of -1 or one past the count is kept and simply reads as
    // no preset in getDisplayText.
    presetCount = std::max(count, 0);
    displayName = std::move(name);
    repaint();
    repaintPopup();
}

juce::String PresetSelector::getDisplayText() const
{
    if (currentIndex < 0 || currentIndex >= presetCount)
        return "--  No Preset";
    // Index 4 of 12 gives "05  Name"; index 11 gives "12  Name". The range check keeps
    // currentIndex below presetCount, so adding 1 cannot overflow.
    const int number = currentIndex + 1; // below presetCount, so no overflow
    return (number < 10 ? "0" : "") + juce::String(number) + "  " + displayName;
}

void PresetSelector::setPresetRows(std::vector<PresetRow> newRows)
{
    browse.setPresetRows(std::move(newRows));
    if (popup != nullptr)
    {
        // The model may have moved the selection to another row (the current one, or the top
        // visible row), so the popup follows it instead of keeping its scroll.
        popup->scrollSelectedIntoView();
        popup->repaint();
    }
}

bool PresetSelector::rowIsVisible(const PresetRow& row) const
{
    return browse.rowIsVisible(row);
}

const PresetRow* PresetSelector::findSelectablePreset(int index) const
{
    return browse.findSelectablePreset(index);
}

const PresetRow* PresetSelector::getBrowserSelectedRow() const
{
    return browse.getBrowserSelectedRow();
}

std::vector<const PresetRow*> PresetSelector::getVisibleRows() const
{
    return browse.getVisibleRows();
}

std::vector<int> PresetSelector::getVisiblePresetIndexes() const
{
    return browse.getVisiblePresetIndexes();
}

void PresetSelector::setActiveCategory(PresetCategory category)
{
    browse.setActiveCategory(category);
    // The visible set changed, so afterFilterChange scrolls the popup to the top rather than to
    // the repaired selection.
    afterFilterChange();
}

void PresetSelector::setBrowserCategoryFilter(juce::String filter)
{
    browse.setCategoryFilter(filter);
    afterFilterChange();
}

void PresetSelector::setBrowserAuthorFilter(juce::String filter)
{
    browse.setAuthorFilter(filter);
    afterFilterChange();
}

void PresetSelector::setSearchText(juce::String text)
{
    browse.setSearchText(text);
    afterFilterChange();
    // Written only when different, so text that arrived from the editor itself is left untouched;
    // dontSendNotification keeps the editor's listeners from being told.
    if (popup != nullptr && popup->searchEditor.getText() != browse.getSearchText())
        popup->searchEditor.setText(browse.getSearchText(), juce::dontSendNotification);
}

void PresetSelector::afterFilterChange()
{
    // Without a popup the model is still updated; the next open scrolls to its selection.
    if (popup == nullptr)
        return;
    popup->scrollToTop();
    popup->repaint();
}

void PresetSelector::setSortMode(PresetSortMode mode)
{
    browse.setSortMode(mode);
    // Sorting keeps the selection, so the popup follows it instead of jumping to the top.
    if (popup != nullptr)
    {
        popup->scrollSelectedIntoView();
        popup->repaint();
    }
}

void PresetSelector::setBrowserSelectedPresetIndex(int index)
{
    // A rejected index leaves the model unchanged, so nothing is scrolled or repainted.
    if (! browse.selectVisiblePreset(index) || popup == nullptr)
        return;
    popup->scrollSelectedIntoView();
    popup->repaint();
}

void PresetSelector::setPreviewImage(juce::Image image)
{
    previewImage = std::move(image);
    if (popup == nullptr)
        return;
    const auto area = getBrowserPreviewBounds().expanded(2);
    // Width and height are floored at 0 so a degenerate preview box repaints nothing rather than
    // passing negative sizes.
    popup->repaint(area.getX(), area.getY(), std::max(area.getWidth(), 0), std::max(area.getHeight(), 0));
}

void PresetSelector::repaintPopup()
{
    if (popup != nullptr)
        popup->repaint();
}

// Opening and closing.

void PresetSelector::openBrowser()
{
    // A second open fires no second refresh. A closing browser is not "open", so it is reopened
    // here: the hidden popup is reused and the posted deletion then finds browserOpen set and
    // leaves it alone.
    if (browserOpen)
        return;
    browserOpen = true;
    // The popup exists before the callbacks, so rows the owner pushes from onRefreshRequested
    // reach it through setPresetRows.
    createPopupIfNeeded();

    // The owner answers by pushing rows, and may do anything else, deleting this selector too.
    const SafePointer<PresetSelector> self(this);
    fire(onRefreshRequested);
    // onBrowserOpened is skipped when onRefreshRequested deleted this selector.
    if (self != nullptr)
        fire(onBrowserOpened);
}

void PresetSelector::closeBrowser()
{
    if (browserOpen)
    {
        browserOpen = false;
        destroyPopup();
        fire(onBrowserClosed);
    }
    else if (popup != nullptr)
    {
        // A closing browser already counted as closed, so its hidden popup goes without a second
        // onBrowserClosed.
        destroyPopup();
    }
}

void PresetSelector::setBrowserOpen(bool shouldBeOpen)
{
    if (shouldBeOpen)
        openBrowser();
    else
        closeBrowser();
}

void PresetSelector::toggleBrowser()
{
    setBrowserOpen(! browserOpen);
}

void PresetSelector::triggerOpenBrowser()
{
    toggleBrowser();
}

void PresetSelector::triggerCloseBrowser()
{
    closeBrowser();
}

void PresetSelector::closeBrowserDeferred()
{
    const bool wasOpen = browserOpen;
    if (! wasOpen && popup == nullptr)
        return;

    browserOpen = false;
    // Hidden now so the browser vanishes at once, while the object stays alive for the handler
    // still on the stack.
    if (popup != nullptr)
        popup->setVisible(false);

    // The popup may be inside one of its own handlers now: it is deleted once they have returned.
    juce::MessageManager::callAsync(
        [self = SafePointer<PresetSelector>(this), wasOpen]
        {
            if (self == nullptr || self->browserOpen)
                return; // gone, or reopened meanwhile: that browser is closed by its own close
            self->destroyPopup();
            if (wasOpen)
                fire(self->onBrowserClosed);
        });
}

void PresetSelector::createPopupIfNeeded()
{
    // Reused when it already exists, which is the case when a closing browser is reopened.
    if (popup == nullptr)
        popup = std::make_unique<BrowserPopup>(*this);

    auto* host = getPopupHost();
    auto* target = host != nullptr ? host : this;
    // The host can change between opens (the strip may be moved to another window), so the popup
    // is moved to the current one.
    if (popup->getParentComponent() != target)
    {
        if (auto* oldParent = popup->getParentComponent())
            oldParent->removeChildComponent(popup.get());
        target->addAndMakeVisible(*popup);
    }

    popup->setVisible(true);
    // Placed on every open, since the strip may have moved since the last one.
    popup->setBounds(getBrowserPopupBounds());
    popup->setAlwaysOnTop(true);
    popup->scrollSelectedIntoView();
    popup->toFront(false);
    giveKeyboardFocus(*popup);
}

void PresetSelector::destroyPopup()
{
    removeAndDeletePopup(popup);
}

// User actions.

void PresetSelector::fire(std::function<void()> callback)
{
    // A copy: the callback may delete this selector, and with it the member it came from.
    if (callback)
        callback();
}

void PresetSelector::triggerInit()
{
    fire(onInit);
}

void PresetSelector::triggerPrevious()
{
    fire(onPrevious);
}

void PresetSelector::triggerNext()
{
    fire(onNext);
}

void PresetSelector::triggerSave()
{
    fire(onSave);
}

void PresetSelector::triggerSaveAs()
{
    fire(onSaveAs);
}

void PresetSelector::triggerRename()
{
    fire(onRename);
}

void PresetSelector::triggerDuplicate()
{
    fire(onDuplicate);
}

void PresetSelector::triggerDelete()
{
    fire(onDelete);
}

void PresetSelector::triggerImport()
{
    fire(onImport);
}

void PresetSelector::triggerExport()
{
    fire(onExport);
}

void PresetSelector::triggerPresetSelection(int index)
{
    // An unknown index never reaches onPresetSelected; a row filtered out of view still counts.
    if (findSelectablePreset(index) == nullptr)
        return;

    // The owner usually answers by pushing new rows: no row is referenced from here on.
    const SafePointer<PresetSelector> self(this);
    // A copy of the callback, for the same reason fire takes one: the call may delete this
    // selector.
    if (auto callback = onPresetSelected)
        callback(index);
    if (self != nullptr)
        closeBrowserDeferred();
}

// Geometry.

juce::Rectangle<int> PresetSelector::getInitButtonBounds() const
{
    // A strip 40 px wide gives an init button 40 px wide and an empty body.
    return { 0, 0, std::min(getWidth(), kInitButtonWidth), getHeight() };
}

juce::Rectangle<int> PresetSelector::getSelectorBodyBounds() const
{
    // A strip 300 px wide gives a body from x 64, 236 px wide.
    return getLocalBounds().withTrimmedLeft(std::min(getWidth(), kBodyStart));
}

juce::Rectangle<int> PresetSelector::getPreviousButtonBounds() const
{
    const auto body = getSelectorBodyBounds();
    return body.withWidth(std::min(body.getWidth(), kArrowButtonWidth));
}

juce::Rectangle<int> PresetSelector::getNextButtonBounds() const
{
    const auto body = getSelectorBodyBounds();
    const int width = std::min(body.getWidth(), kArrowButtonWidth);
    return body.withTrimmedLeft(body.getWidth() - width);
}

juce::Rectangle<int> PresetSelector::getPresetNameBounds() const
{
    const auto body = getSelectorBodyBounds();
    const int start = std::min(body.getWidth(), kArrowButtonWidth);
    const int rest = body.getWidth() - start;
    // Body 236 px wide at x 64: start 34, rest 202, name at x 98 and 168 px wide. Body 50 px wide:
    // rest 16, name width 0.
    return { body.getX() + start, body.getY(), rest - std::min(rest, kArrowButtonWidth), body.getHeight() };
}

juce::Component* PresetSelector::getPopupHost() const
{
    // The top-level component lets the browser extend beyond the strip's own parent; without a
    // parent there is nowhere to put it.
    return getParentComponent() != nullptr ? getTopLevelComponent() : nullptr;
}

juce::Rectangle<int> PresetSelector::getSelectorBoundsInHost() const
{
    auto* host = getPopupHost();
    auto* parent = getParentComponent();
    // getBounds is in the parent's coordinates, so it is converted only when the host is some
    // other component.
    if (host != nullptr && parent != nullptr && host != parent)
        return host->getLocalArea(parent, getBounds());
    return getBounds();
}

juce::Rectangle<int> PresetSelector::getBrowserPopupBounds() const
{
    const auto& look = style::presetBrowser();
    const auto selector = getSelectorBoundsInHost();
    auto* host = getPopupHost();
    const int hostWidth = host != nullptr ? host->getWidth() : style::canvas().width;

    // Centred under the strip, then clamped. Centre 600, popup 1052 wide, host 1000 wide: x = 74,
    // the right clamp gives -64, and the final max raises it to 12, so a host too narrow spills
    // the browser off its right edge.
    int x = selector.getX() + selector.getWidth() / 2 - look.popupWidth / 2;
    x = std::max(x, kPopupHostMargin);
    // A host of zero width skips the right clamp.
    if (hostWidth > 0)
        x = std::min(x, hostWidth - (look.popupWidth + kPopupHostMargin));
    x = std::max(x, kPopupHostMargin);
    return { x, selector.getBottom() + kPopupGap, look.popupWidth, look.popupHeight };
}

juce::Rectangle<int> PresetSelector::getBrowserTopFilterRowBounds()
{
    // Pane rectangles come straight from the style sheet and do not depend on this selector.
    return style::presetBrowser().topFilterRowBounds;
}

juce::Rectangle<int> PresetSelector::getBrowserLeftNavigationBounds()
{
    return style::presetBrowser().leftNavigationBounds;
}

juce::Rectangle<int> PresetSelector::getBrowserCenterTableBounds()
{
    return style::presetBrowser().centerTableBounds;
}

juce::Rectangle<int> PresetSelector::getBrowserInspectorBounds()
{
    return style::presetBrowser().inspectorBounds;
}

juce::Rectangle<int> PresetSelector::getBrowserPreviewBounds()
{
    return style::presetBrowser().previewBounds;
}

juce::Rectangle<int> PresetSelector::getBrowserBottomStatusBounds()
{
    return style::presetBrowser().bottomStatusBounds;
}

// Mouse and painting.

void PresetSelector::mouseMove(const juce::MouseEvent& e)
{
    const auto point = e.getPosition();
    // Only the 8 px gap between init and the body falls outside every control and gets the plain
    // cursor.
    const bool overControl = getInitButtonBounds().contains(point) || getPreviousButtonBounds().contains(point) ||
                             getNextButtonBounds().contains(point) || getPresetNameBounds().contains(point);
    setMouseCursor(overControl ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void PresetSelector::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void PresetSelector::mouseUp(const juce::MouseEvent& e)
{
    const auto point = e.getPosition();
    // Checked in this order: on a body narrower than 68 px the previous and next buttons overlap,
    // and previous wins there.
    if (getInitButtonBounds().contains(point))
        triggerInit();
    else if (getPreviousButtonBounds().contains(point))
        triggerPrevious();
    else if (getNextButtonBounds().contains(point))
        triggerNext();
    else if (getPresetNameBounds().contains(point))
        triggerOpenBrowser();
}

void PresetSelector::paint(juce::Graphics& g)
{
    const auto& colours = style::colors();
    const auto& type = style::typography();

    const auto init = getInitButtonBounds();
    drawStripPanel(g, init);
    g.setColour(colours.accent);
    g.setFont(style::makeFont(type.popupTextSize, juce::Font::bold));
    g.drawText("INIT", init, juce::Justification::centred, true);

    const auto body = getSelectorBodyBounds();
    drawStripPanel(g, body);

    const auto previous = getPreviousButtonBounds();
    const auto next = getNextButtonBounds();
    // The dividers stop 2 px short of the top and bottom edges and are skipped entirely on strips
    // 4 px high or less.
    const auto top = 2.0f;
    const auto bottom = static_cast<float>(getHeight() - 2);
    g.setColour(colours.border);
    if (bottom > top)
    {
        g.drawVerticalLine(previous.getRight(), top, bottom);
        g.drawVerticalLine(next.getX(), top, bottom);
    }

    g.setColour(colours.textSecondary);
    g.setFont(style::makeFont(type.popupTextSize));
    g.drawText("<", previous, juce::Justification::centred, true);
    g.drawText(">", next, juce::Justification::centred, true);

    const auto name = getPresetNameBounds();
    // The text is inset 6 px on each side, its width floored at 0 for very narrow names.
    const juce::Rectangle<int> nameText { name.getX() + kNameTextInset, name.getY(),
                                          std::max(name.getWidth() - 2 * kNameTextInset, 0), name.getHeight() };
    g.setColour(colours.textPrimary);
    g.setFont(style::makeFont(type.presetNameSize));
    // Squeezed a little before it is cut: the preset's name is what the strip is for.
    g.drawFittedText(getDisplayText(), nameText, juce::Justification::centred, 1, kMinimumSelectorTextSqueeze);
}

} // namespace tarvesh::ui_pro::controls
