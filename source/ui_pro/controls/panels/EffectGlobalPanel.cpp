/*
 * Lays out the global effect section: a frame, an inset panel titled GLOBAL, a mix knob in the
 * left column, and in the right column a stack of captioned link and M/S toggles above the
 * active-target readout, plus an SC toggle on the title row. Column geometry comes from
 * computeContentBlock, which resized and getSeparatorBounds share, so the separator painted over
 * the children always falls between the two columns. The stack's height depends on whether the
 * readout shows its band row, so changing that re-runs the layout.
 */
#include "ui_pro/controls/panels/EffectGlobalPanel.h"

#include "ui_pro/controls/panels/ModulePanelSetup.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PlatformScale.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/style/v2/EffectPainters.h"

#include <algorithm>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr int kInsetMargin = 10; // inset module inside the section frame
// Equals the inset margin plus the 14 px the content block keeps inside the inset on each side.
constexpr int kColumnsLeft = 24; // left edge of the knob column
// Example: a 352 px content block splits at 217, leaving 135 px for the toggle column.
constexpr float kKnobColumnShare = 0.618f;
// 14 + 4 + 32 + 24 + 14 + 4 + 32 + 24 + 84 = 232, the full right stack when the readout is 84 px
// tall; with the 42 px readout the same sum gives 190.
constexpr int kStackHeightWithBand = 232;
constexpr int kStackHeightWithoutBand = 190;
constexpr int kToggleWidth = 70;
constexpr int kToggleHeight = 32;
constexpr int kCaptionHeight = 14;

/// A small bold caption over a toggle; it takes no clicks.
void configureTinyTitle(juce::Label& label, juce::String text)
{
    label.setText(std::move(text), juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, style::colors().textSecondary);
    label.setFont(style::makeFont(style::platformFontScale() * 10.5f, juce::Font::bold));
    label.setInterceptsMouseClicks(false, false);
    label.setBorderSize({ 0, 0, 0, 0 });
}

} // namespace

EffectGlobalPanel::EffectGlobalPanel(juce::Colour accent, juce::Colour /*secondaryAccent*/)
    : insetPanel("GLOBAL", juce::Colour(0xfff67f2d)), linkButton(accent), midSideButton(accent),
      scButton(accent)
{
    sectionFrame.setContentPadding(10);
    configureModulePanel(insetPanel, accent);

    mixKnob.setTitle("MIX");
    mixKnob.setMaxDiameterOverride(90);
    mixKnob.setAccentRole(style::AccentColorRole::Primary);

    configureTinyTitle(linkCaption, "LINK L/R");
    configureTinyTitle(midSideCaption, "M/S MODE");

    linkButton.setClickingTogglesState(true);
    midSideButton.setClickingTogglesState(true);
    midSideButton.setTextOverride("M/S");
    scButton.setClickingTogglesState(true);
    scButton.setTextOverride("SC");
    scButton.setFillStyle(OnOffButton::FillStyle::Plate);

    // Children added later sit in front, so the frame is added first to stay behind everything
    // else.
    for (auto* child : std::initializer_list<juce::Component*> {
             &sectionFrame, &insetPanel, &mixKnob, &linkCaption, &midSideCaption, &linkButton, &midSideButton,
             &activeTargetReadout, &scButton })
        addAndMakeVisible(child);
}

void EffectGlobalPanel::setActiveViewText(juce::String text)
{
    activeTargetReadout.setViewText(std::move(text));
}

void EffectGlobalPanel::setActiveBandText(juce::String text)
{
    activeTargetReadout.setBandText(std::move(text));
}

void EffectGlobalPanel::setActiveBandVisible(bool shouldBeVisible)
{
    activeTargetReadout.setBandVisible(shouldBeVisible);
    // The readout's height and the stack's centring depend on band visibility, so the layout must
    // be redone.
    resized();
}

// Top is in this panel's coordinates: the inset title's bottom plus the inset margin, then 18
// more. Example: a 380 x 300 inset with title bottom 30 gives top 58, height 240, width 352 and
// split 217.
EffectGlobalPanel::ContentBlock EffectGlobalPanel::computeContentBlock() const
{
    const auto title = insetPanel.getTitleBounds();
    const int titleBottom = kInsetMargin + title.getBottom();
    ContentBlock block;
    block.top = titleBottom + 18;
    block.height = std::max(0, insetPanel.getHeight() - titleBottom - 20); // ends 12 above the inset's bottom
    block.width = std::max(0, insetPanel.getWidth() - 28);
    block.split = static_cast<int>(static_cast<float>(block.width) * kKnobColumnShare);
    return block;
}

juce::Rectangle<int> EffectGlobalPanel::getSeparatorBounds() const
{
    const auto block = computeContentBlock();
    // Returns no separator when the inset leaves no content width or the block has no height.
    if (insetPanel.getWidth() <= 28 || block.height <= 0)
        return {};
    const int bottom = kInsetMargin + insetPanel.getHeight() - 12;
    return { kInsetMargin + block.split + 4, block.top, 4, bottom - block.top };
}

void EffectGlobalPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    sectionFrame.setBounds(0, 0, width, height);
    // The inset sits 10 px inside the frame on every side.
    insetPanel.setBounds(kInsetMargin, kInsetMargin, std::max(0, width - 20), std::max(0, height - 20));

    const auto title = insetPanel.getTitleBounds();
    const auto block = computeContentBlock();
    const int rightX = kColumnsLeft + block.split;
    const int rightWidth = block.width - block.split;

    // The SC toggle: 58 x 22, its right edge 8 inside the title's right end, centred on the title.
    scButton.setBounds(kInsetMargin + title.getRight() - 66,
                       kInsetMargin + title.getY() + title.getHeight() / 2 - 11, 58, 22);

    const bool bandRow = activeTargetReadout.isBandVisible();
    const int stackHeight = bandRow ? kStackHeightWithBand : kStackHeightWithoutBand;
    // Example: a 240 px block with the band row leaves (240 - 232) / 2 = 4 px above the stack;
    // without it (240 - 190) / 2 = 25. A block shorter than the stack starts it at the top.
    const int stackTop = block.top + std::max(0, (block.height - stackHeight) / 2);
    const int toggleX = rightX + rightWidth / 2 - kToggleWidth / 2;

    linkCaption.setBounds(rightX, stackTop, rightWidth, kCaptionHeight);
    linkButton.setBounds(toggleX, linkCaption.getBottom() + 4, kToggleWidth, kToggleHeight);
    midSideCaption.setBounds(rightX, linkButton.getBottom() + 24, rightWidth, kCaptionHeight);
    midSideButton.setBounds(toggleX, midSideCaption.getBottom() + 4, kToggleWidth, kToggleHeight);
    activeTargetReadout.setBounds(rightX, midSideButton.getBottom() + 24, rightWidth, bandRow ? 84 : 42);

    // The 118 x 138 knob is centred on the left column's midpoint and vertically in the block,
    // never above its top.
    mixKnob.setBounds(kColumnsLeft + block.split / 2 - 59, block.top + std::max(0, (block.height - 138) / 2),
                      118, 138);
}

// Drawn after the children so the separator shows on top of the inset panel.
void EffectGlobalPanel::paintOverChildren(juce::Graphics& g)
{
    const auto separator = getSeparatorBounds();
    if (separator.isEmpty())
        return;
    style::v2::drawEffectInnerVerticalSeparator(g, static_cast<float>(separator.getX()),
                                                static_cast<float>(separator.getY()),
                                                static_cast<float>(separator.getBottom()));
}

} // namespace tarvesh::ui_pro::controls
