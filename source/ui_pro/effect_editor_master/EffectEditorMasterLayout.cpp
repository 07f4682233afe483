// Where the shell puts its children, in design-canvas pixels.
#include "ui_pro/effect_editor_master/EffectEditorMaster.h"

#include "ui_pro/style/StyleSheet.h"

#include <algorithm>

namespace tarvesh::ui_pro::effect_editor_master
{
namespace
{

constexpr int kBodyInset = 10;         // inner body inside the body, and panels inside their panel
constexpr int kGap = 10;               // between chart and bottom panel, main column and right bar
constexpr int kRightBarWidth = 260;    // at most
constexpr int kSideColumnWidth = 190;  // at most
constexpr int kNarrowBottomPanel = 42; // this wide or narrower: no side columns
constexpr int kTinyArea = 20;          // a body or bottom panel this small holds nothing

/// The width of one side column of a bottom panel bw wide: a third of what is left after the
/// margins, at most 190.
int sideColumnWidth(int bottomPanelWidth)
{
    return std::min(std::max((bottomPanelWidth - 40) / 3, 0), kSideColumnWidth);
}

} // namespace

// Spans the full shell width, from the header's bottom edge down to the footer's top edge; the
// height is clamped at zero when the footer starts above the header's bottom.
juce::Rectangle<int> EffectEditorMaster::getBodyAreaBounds() const
{
    const int top = header.getBottom();
    return { 0, top, getWidth(), std::max(0, footer.getY() - top) };
}

// Returns an empty rectangle while the bar is hidden, so callers such as getMainBodyAreaBounds can
// test isEmpty() instead of checking visibility.
juce::Rectangle<int> EffectEditorMaster::getRightBarBounds() const
{
    return rightBarPanel.isVisible() ? rightBarPanel.getBounds() : juce::Rectangle<int>();
}

juce::Rectangle<int> EffectEditorMaster::getUpperBodyAreaBounds() const
{
    return upperBodyPanel.getBounds();
}

// The chart slot is the whole upper body panel with no inset, so it matches
// getUpperBodyAreaBounds.
juce::Rectangle<int> EffectEditorMaster::getChartSlotBounds() const
{
    return upperBodyPanel.getBounds();
}

juce::Rectangle<int> EffectEditorMaster::getBottomControlPanelBounds() const
{
    return bottomControlPanel.getBounds();
}

// Insets the bottom panel by 10 and takes a side column plus 10 from each side. Example: a panel
// 600 wide gives side 190 + 10 = 200, so the slot runs from x+210 to x+390, 180 wide. The height
// is not reduced by the header band; updatePluggableSlotBounds raises the active bar above any
// content placed here.
juce::Rectangle<int> EffectEditorMaster::getControlsSlotBounds() const
{
    const auto bottom = bottomControlPanel.getBounds();
    if (bottom.getHeight() <= kTinyArea || bottom.getWidth() <= kTinyArea)
        return {};

    auto slot = bottom.reduced(kBodyInset);
    if (bottom.getWidth() > kNarrowBottomPanel)
    {
        const int side = sideColumnWidth(bottom.getWidth()) + kBodyInset;
        // Each removal is capped at the width still left. Example: a panel 43 wide leaves 23, side
        // is 1 + 10 = 11, and the slot ends 1 wide.
        slot.removeFromLeft(std::min(side, slot.getWidth()));
        slot.removeFromRight(std::min(side, slot.getWidth()));
    }
    return slot;
}

// The band takes the panel's full inset width at its top inset and is at most the configured band
// height. Because the width is above 20, the inset width stays positive.
juce::Rectangle<int> EffectEditorMaster::getControlsHeaderBandBounds() const
{
    const auto bottom = bottomControlPanel.getBounds();
    if (shellConfig.controlsHeaderBandHeight <= 0 || bottom.getHeight() <= kTinyArea
        || bottom.getWidth() <= kTinyArea)
        return {};
    return { bottom.getX() + kBodyInset, bottom.getY() + kBodyInset, bottom.getWidth() - 2 * kBodyInset,
             std::min(bottom.getHeight() - 2 * kBodyInset, shellConfig.controlsHeaderBandHeight) };
}

// The union also covers the gap between the chart and the bottom panel. Only when both panels are
// empty is the area derived from the body instead.
juce::Rectangle<int> EffectEditorMaster::getMainBodyAreaBounds() const
{
    const auto chart = upperBodyPanel.getBounds();
    const auto bottom = bottomControlPanel.getBounds();
    if (! chart.isEmpty() && ! bottom.isEmpty())
        return chart.getUnion(bottom);
    if (! chart.isEmpty())
        return chart;
    if (! bottom.isEmpty())
        return bottom;

    const auto body = getBodyAreaBounds();
    juce::Rectangle<int> inner { body.getX() + kBodyInset, body.getY() + kBodyInset,
                                 std::max(0, body.getWidth() - 2 * kBodyInset),
                                 std::max(0, body.getHeight() - 2 * kBodyInset) };
    const auto rightBar = getRightBarBounds();
    // Example: if inner.getX() is 10 and the bar starts at x 530, the width becomes 530 - 10 - 10
    // = 510, which leaves the same gap that resized keeps.
    if (! rightBar.isEmpty())
        inner.setWidth(std::max(0, rightBar.getX() - inner.getX() - kGap));
    return inner;
}

// Only visibility changes here; callers zero rightBarPanel's bounds themselves.
void EffectEditorMaster::hideRightBar()
{
    rightBarPanel.setVisible(false);
    globalPanel.setVisible(false);
    inputOutputPanel.setVisible(false);
}

void EffectEditorMaster::resized()
{
    const auto bounds = getLocalBounds();
    const int margin = style::spacing().outerMargin;

    // The header never gets taller than the shell itself.
    const int headerHeight = std::min(bounds.getHeight(), style::metrics().headerHeight);
    header.setBounds(bounds.getX(), bounds.getY(), bounds.getWidth(), headerHeight);

    // The footer's bottom edge lies one outer margin above the shell's bottom edge.
    const int belowHeader = std::max(0, bounds.getHeight() - headerHeight - margin);
    const int footerHeight = std::min(style::metrics().footerHeight, belowHeader);
    // Example: shell 600 high, header 50, margin 8, footer 40 gives belowHeader 542 and footer y
    // 552, so the footer's bottom edge is at 592, which is 600 - 8.
    footer.setBounds(bounds.getX() + margin, bounds.getY() + headerHeight + belowHeader - footerHeight,
                     std::max(0, bounds.getWidth() - 2 * margin), footerHeight);

    const auto body = getBodyAreaBounds();
    // With a body of 20 or less on either side, every panel is zeroed first, so the slot helpers
    // return empty rectangles and updatePluggableSlotBounds hides the placeholders and any
    // content.
    if (body.getHeight() <= kTinyArea || body.getWidth() <= kTinyArea)
    {
        for (auto* panel : std::initializer_list<juce::Component*> {
                 &upperBodyPanel, &bottomControlPanel, &rightBarPanel, &inputPanel, &outputPanel })
            panel->setBounds({});
        updatePluggableSlotBounds();
        hideRightBar();
        inputPanel.setVisible(false);
        outputPanel.setVisible(false);
        return;
    }

    const int innerX = body.getX() + kBodyInset;
    const int innerY = body.getY() + kBodyInset;
    const int innerWidth = body.getWidth() - 2 * kBodyInset;
    const int innerHeight = body.getHeight() - 2 * kBodyInset;

    int mainWidth = innerWidth;
    // The bar width is worked out even while the bar is hidden. Example: innerX 10 and innerWidth
    // 780 give a 260-wide bar at x 530 and a main width of 530 - 10 - 10 = 510. With innerWidth
    // 200 the bar fills the whole width and mainWidth becomes -10.
    const int rightBarWidth = std::min(kRightBarWidth, innerWidth);
    const int rightBarX = innerX + innerWidth - rightBarWidth;
    if (shellConfig.rightBarVisible)
        mainWidth = rightBarX - kGap - innerX;

    // A main width of zero or less empties both panels; layOutSidePanels then sees a bottom panel
    // 0 wide and hides the side panels.
    if (mainWidth <= 0)
    {
        upperBodyPanel.setBounds({});
        bottomControlPanel.setBounds({});
    }
    else
    {
        // Single-precision product, rounded to the nearest whole pixel (halves to even).
        const int chartHeight =
            std::max(0, juce::roundToInt(static_cast<float>(std::max(0, innerHeight - kGap))
                                         * shellConfig.chartAreaRatio)
                            - shellConfig.chartHeightTrim);
        // The gap is taken off before the ratio is applied. Example: innerHeight 500, ratio 0.5
        // and trim 0 give a chart 245 high and a bottom panel of 500 - 245 - 10 = 245. A positive
        // trim moves pixels from the chart to the bottom panel.
        upperBodyPanel.setBounds(innerX, innerY, mainWidth, chartHeight);
        const int chartBottom = upperBodyPanel.getBottom();
        bottomControlPanel.setBounds(innerX, chartBottom + kGap, mainWidth,
                                     std::max(0, innerY + innerHeight - chartBottom - kGap));
    }

    // This order is required: layOutSidePanels reads the bottom panel's new bounds, and
    // updatePluggableSlotBounds reads both main panels and the side panels.
    layOutSidePanels();
    updatePluggableSlotBounds();

    if (! shellConfig.rightBarVisible)
    {
        rightBarPanel.setBounds({});
        hideRightBar();
        return;
    }

    rightBarPanel.setVisible(true);
    globalPanel.setVisible(true);
    inputOutputPanel.setVisible(true);
    // The bar fills the inner height. The global panel gets half of what remains after the insets
    // and the gap, and the lower panel gets the rest. Example: panelsHeight 481 gives 235 and 236.
    rightBarPanel.setBounds(rightBarX, innerY, rightBarWidth, innerHeight);
    const auto bar = rightBarPanel.getBounds();
    const int panelWidth = std::max(0, bar.getWidth() - 2 * kBodyInset);
    const int panelsHeight = std::max(0, bar.getHeight() - 2 * kBodyInset);
    globalPanel.setBounds(bar.getX() + kBodyInset, bar.getY() + kBodyInset, panelWidth,
                          std::max(0, panelsHeight - kGap) / 2);
    const int globalBottom = globalPanel.getBottom();
    inputOutputPanel.setBounds(bar.getX() + kBodyInset, globalBottom + kGap, panelWidth,
                               std::max(0, bar.getY() + kBodyInset + panelsHeight - globalBottom - kGap));
    // The slot pass runs again once the right bar's panels are placed and visible.
    updatePluggableSlotBounds();
}

// Places the input and output columns at the left and right inner edges of the bottom panel, below
// the header band. Example: a panel 600 wide gives columns x+10 to x+200 and x+400 to x+590, each
// 10 away from the controls slot (x+210 to x+390).
void EffectEditorMaster::layOutSidePanels()
{
    const auto bottom = bottomControlPanel.getBounds();
    const int innerHeight = std::max(0, bottom.getHeight() - 2 * kBodyInset);
    const int band = std::min(shellConfig.controlsHeaderBandHeight, innerHeight);
    const int panelHeight = innerHeight - band;
    const int innerWidth = bottom.getWidth() - 2 * kBodyInset;
    const int column = sideColumnWidth(bottom.getWidth());

    // Both columns are hidden when the panel is 42 wide or less, when nothing is left below the
    // band, or when two columns and a gap do not fit the inset width.
    if (bottom.getWidth() <= kNarrowBottomPanel || panelHeight <= 0 || 2 * column + kGap > innerWidth)
    {
        for (auto* panel : { &inputPanel, &outputPanel })
        {
            panel->setBounds({});
            panel->setVisible(false);
        }
        return;
    }

    const int top = bottom.getY() + kBodyInset + band;
    const int inputWidth = std::min(column, innerWidth);
    inputPanel.setBounds(bottom.getX() + kBodyInset, top, inputWidth, panelHeight);
    const int gap = std::min(kGap, innerWidth - inputWidth);
    const int outputWidth = std::min(innerWidth - inputWidth - gap, column);
    outputPanel.setBounds(bottom.getX() + kBodyInset + innerWidth - outputWidth, top, outputWidth,
                          panelHeight);
    inputPanel.setVisible(true);
    outputPanel.setVisible(true);
}

// Reads the panel bounds set by resized and layOutSidePanels, so it must run after them.
void EffectEditorMaster::updatePluggableSlotBounds()
{
    const auto chart = getChartSlotBounds();
    const auto controls = getControlsSlotBounds();
    chartPlaceholder.setBounds(chart);

    const auto band = getControlsHeaderBandBounds();
    // The active bar spans the controls slot horizontally and the header band vertically. It is
    // shown only when the routing row is enabled and both rectangles are non-empty.
    const bool barShown = shellConfig.routingRowVisible && ! band.isEmpty() && ! controls.isEmpty();
    chartActiveBar.setBounds(
        barShown ? juce::Rectangle<int>(controls.getX(), band.getY(), controls.getWidth(), band.getHeight())
                 : juce::Rectangle<int>());
    chartActiveBar.setVisible(barShown);

    controlsPlaceholderLabel.setBounds(controls);

    auto* chartComponent = getChartContent();
    auto* controlsComponent = getControlsContent();
    // A placeholder shows only while no content is installed and its slot has area.
    chartPlaceholder.setVisible(chartComponent == nullptr && ! chart.isEmpty());
    controlsPlaceholderLabel.setVisible(controlsComponent == nullptr && ! controls.isEmpty());

    const auto placeContent = [](juce::Component* content, juce::Rectangle<int> slot)
    {
        if (content == nullptr)
            return;
        content->setBounds(slot);
        content->setVisible(! slot.isEmpty());
        // Raising the content without taking keyboard focus keeps it above its placeholder.
        content->toFront(false);
    };
    placeContent(chartComponent, chart);
    placeContent(controlsComponent, controls);

    if (chartActiveBar.isVisible())
        chartActiveBar.toFront(false);

    // Each toFront call stacks the child above the previous one, so the header ends up topmost and
    // the side panels, right bar panels and footer stay above the slot content.
    for (auto* child : std::initializer_list<juce::Component*> { &inputPanel, &outputPanel, &globalPanel,
                                                                 &inputOutputPanel, &footer, &header })
        child->toFront(false);
}

} // namespace tarvesh::ui_pro::effect_editor_master
