/*
 * Lays out and paints the strip above the controls area. Without the routing row, only the
 * lane/band selector shows, at its canonical size, and a two-line rule is painted under the top
 * edge. With the routing row, link, optional M/S, selector and optional listen control form one
 * centred row. Each setter sets the children's visibility before calling resized(), because the
 * row layout reads isVisible() of the M/S and listen controls to size itself.
 */
#include "ui_pro/effect_editor_master/ChartActiveBar.h"

#include "ui_pro/style/AccentColours.h"

#include <algorithm>

namespace tarvesh::ui_pro::effect_editor_master
{
namespace
{

// Row widths and the gap in pixels. A shown M/S toggle adds 54 + 8 to the fixed part of the row,
// and a shown listen control adds 142 + 8.
constexpr int kButtonWidth = 54;
constexpr int kListenWidth = 142;
constexpr int kRowGap = 8;
constexpr int kRowButtonHeight = 24;

} // namespace

ChartActiveBar::ChartActiveBar()
    : linkButton(style::accentColor(style::AccentColorRole::Primary)),
      midSideButton(style::accentColor(style::AccentColorRole::Primary))
{
    laneBandSelector.setBandSectionVisible(true);
    addAndMakeVisible(laneBandSelector);

    // Link, M/S and listen are added hidden. Only setRoutingRowVisible, and for listen also its
    // own flag, shows them.
    linkButton.setClickingTogglesState(true);
    addChildComponent(linkButton);

    midSideButton.setClickingTogglesState(true);
    midSideButton.setTextOverride("M/S");
    addChildComponent(midSideButton);

    addChildComponent(channelListen);
}

void ChartActiveBar::setRoutingRowVisible(bool shouldBeVisible)
{
    if (routingRowVisible == shouldBeVisible)
        return;
    routingRowVisible = shouldBeVisible;
    // The M/S toggle shows whenever the row shows, whatever an earlier setLaneLinked said, because
    // the linked state is not stored. Call setLaneLinked again after showing the row.
    linkButton.setVisible(shouldBeVisible);
    midSideButton.setVisible(shouldBeVisible);
    channelListen.setVisible(shouldBeVisible && channelListenVisible);
    resized();
}

void ChartActiveBar::setChannelListenVisible(bool shouldBeVisible)
{
    channelListenVisible = shouldBeVisible;
    channelListen.setVisible(routingRowVisible && shouldBeVisible);
    resized();
}

void ChartActiveBar::setLaneLinked(bool linked)
{
    // With the row hidden this changes nothing lasting, since nothing records the linked state.
    if (routingRowVisible)
        midSideButton.setVisible(! linked);
    resized();
}

void ChartActiveBar::resized()
{
    if (routingRowVisible)
    {
        layOutRoutingRow();
        return;
    }
    const auto canonical = laneBandSelector.getCanonicalBounds();
    const auto bounds = getLocalBounds();
    // The selector is centred horizontally, and its centre sits 24 pixels from the top whatever
    // the bar's height.
    laneBandSelector.setBounds(bounds.getX() + bounds.getWidth() / 2 - canonical.getWidth() / 2,
                               24 - canonical.getHeight() / 2, canonical.getWidth(), canonical.getHeight());
}

void ChartActiveBar::layOutRoutingRow()
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX();
    const int y = bounds.getY();
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();
    const auto canonical = laneBandSelector.getCanonicalBounds();

    const int innerX = x + 4;
    const int innerWidth = std::max(0, w - 8);
    const int innerHeight = std::max(0, h - 6);
    const int rowHeight = std::max(kRowButtonHeight, innerHeight);
    const int half = rowHeight / 2;

    // The row sits a little above the middle of the inner height, kept whole inside the bar
    // when it fits, else simply centred (and hanging out of a bar lower than the row).
    const int lowest = y + half;
    const int highest = y + h - half;
    const int centre = lowest > highest ? y + h / 2 : std::clamp(y + innerHeight / 2 - 2, lowest, highest);

    const bool midSideShown = midSideButton.isVisible();
    const bool listenShown = channelListen.isVisible();
    const int fixedWidth =
        (kButtonWidth + kRowGap) * (midSideShown ? 2 : 1) + (listenShown ? kListenWidth + kRowGap : 0);
    // Example: a bar 600 wide with M/S and listen shown gives innerWidth 592 and fixedWidth 124 +
    // 150 = 274, so the selector gets at most 318, capped at its canonical width. A canonical
    // width of 200 makes the row 474 wide, starting at x + 4 + 296 - 237 = x + 63.
    const int selectorWidth = std::min(std::max(0, innerWidth - fixedWidth), canonical.getWidth());
    const int selectorHeight = std::min(rowHeight, canonical.getHeight());
    const int rowX = innerX + innerWidth / 2 - (fixedWidth + selectorWidth) / 2;
    const int buttonY = centre - kRowButtonHeight / 2;

    linkButton.setBounds(rowX, buttonY, kButtonWidth, kRowButtonHeight);
    int nextX = rowX + kButtonWidth + kRowGap;
    if (midSideShown)
    {
        midSideButton.setBounds(nextX, buttonY, kButtonWidth, kRowButtonHeight);
        nextX += kButtonWidth + kRowGap;
    }
    else
    {
        // A hidden toggle gets empty bounds, and the selector moves into its place.
        midSideButton.setBounds({});
    }

    laneBandSelector.setBounds(nextX, centre - selectorHeight / 2, selectorWidth, selectorHeight);
    channelListen.setBounds(listenShown ? juce::Rectangle<int>(nextX + selectorWidth + kRowGap, buttonY,
                                                               kListenWidth, kRowButtonHeight)
                                        : juce::Rectangle<int>());
}

void ChartActiveBar::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    // Nothing is painted at 108 pixels wide or less. At 400 wide the rule is 292 long, inset 54 on
    // each side, as two 2-pixel lines at 4 and 6 below the top.
    if (routingRowVisible || bounds.isEmpty() || bounds.getWidth() <= 108)
        return;
    const int ruleWidth = bounds.getWidth() - 108;
    g.setColour(juce::Colour(0xff0c0d0e));
    g.fillRect(bounds.getX() + 54, bounds.getY() + 4, ruleWidth, 2);
    g.setColour(juce::Colour(0xff333639));
    g.fillRect(bounds.getX() + 54, bounds.getY() + 6, ruleWidth, 2);
}

} // namespace tarvesh::ui_pro::effect_editor_master
