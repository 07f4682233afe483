/*
 * Builds and lays out the lower controls area. The constructor configures and adds every child,
 * setActiveBandAccentColour recolours only the compression side, and resized places everything
 * from the local bounds. The GLOBAL column is sized first from the total width and the compression
 * core takes the rest. Inside the core the gain-reduction panel takes its share before the module
 * panel and its fixed-size knob row. The GLOBAL controls stack at fixed offsets below the global
 * module panel's top.
 */
#include "plugin/editor/VrelBottomControls.h"

#include "ui_pro/style/AccentColorRole.h"
#include "ui_pro/style/AccentColours.h"

#include <algorithm>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using ui_pro::controls::EffectInsetModulePanel;
using ui_pro::controls::KnobControl;
using ui_pro::controls::OnOffButton;
using ui_pro::style::AccentColorRole;

constexpr int kSectionPadding = 10;
constexpr int kSectionGap = 10;
// The least left margin of the knob row and the side margin of the GLOBAL rows.
constexpr int kModulePadding = 18;
constexpr int kMaximumGlobalColumnWidth = 260;
constexpr int kMinimumGainReductionPanelWidth = 320;
constexpr int kRowHeight = 26;

void configureModulePanel(EffectInsetModulePanel& panel, const juce::String& title, juce::Colour accent)
{
    panel.setTitle(title);
    panel.setAccentColour(accent);
    panel.setTitleInset(23);
    panel.setTitleTopOffset(5);
    panel.setTitleHeight(30);
    panel.setTitleFontHeight(12.0f);
    panel.setDrawTitleDivider(true);
    panel.setContentPadding(kModulePadding);
}

/// Steps 0 (or 1) mean continuous.
void configureKnob(KnobControl& knob, const juce::String& title, const juce::String& tooltip, int maxDiameter,
                   int steps)
{
    knob.setTitle(title);
    knob.setTooltip(tooltip);
    knob.setMaxDiameterOverride(maxDiameter);
    knob.setAccentRole(AccentColorRole::Primary);
    knob.setStepCount(steps);
}

void configureToggle(OnOffButton& button, const juce::String& tooltip)
{
    button.setFillStyle(OnOffButton::FillStyle::Plate);
    button.setTooltip(tooltip);
}

// Keeps computed sizes from going negative, so a panel too small for its paddings gets empty
// bounds instead.
int nonNegative(int value)
{
    return std::max(value, 0);
}
} // namespace

VrelBottomControls::VrelBottomControls(juce::Colour accent)
    : externalSidechainButton(ui_pro::style::accentColor(AccentColorRole::Primary))
    , sidechainListenButton(ui_pro::style::accentColor(AccentColorRole::Primary))
    , activeBandAccent(accent)
{
    compressionSectionFrame.setContentPadding(kSectionPadding);
    configureModulePanel(compressionModulePanel, "COMPRESSION CONTROLS", accent);
    // resized reads this padding back to inset the GLOBAL module panel.
    globalSectionFrame.setContentPadding(kSectionPadding);
    configureModulePanel(globalModulePanel, "GLOBAL", accent);

    ui_pro::GainReductionIntelligenceConfig config;
    config.layout = 1;
    config.displayMinDb = 0.0f;
    config.displayMaxDb = 12.0f;
    config.showProfileSelector = true;
    config.showAutoThreshold = true;
    config.showGuidance = true;
    config.allowTargetEdit = true;
    grIntelligence.setConfig(config);
    grIntelligence.setProfile("drum_bus");

    configureKnob(thresholdKnob, "THRESHOLD", "Compression threshold", 140, 0);
    configureKnob(ratioKnob, "RATIO", "Compression ratio", 90, 7);
    configureKnob(attackKnob, "ATTACK", "Compression attack time", 90, 7);
    configureKnob(releaseKnob, "RELEASE", "Compression release time", 90, 7);
    configureKnob(hpfKnob, "HPF", "Sidechain high-pass filter", 90, 9);
    configureKnob(gainKnob, "GAIN", "Compressor output gain", 90, 0);
    configureKnob(mixKnob, "MIX", "Global wet/dry mix", 90, 0);

    const auto primary = ui_pro::style::accentColor(AccentColorRole::Primary);
    modeChoice.setItems({ { 0, "Clean" }, { 1, "VCA" }, { 2, "Console" }, { 3, "Drive" } });
    modeChoice.setAccentColour(primary);
    modeChoice.setTooltip("Global colour mode");
    detectorChoice.setItems({ { 0, "Peak" }, { 1, "RMS/Smooth" }, { 2, "Classic Blend" } });
    // DETECTOR starts on id 2 without notification, so no binding hears this initial selection.
    detectorChoice.setSelectedId(2, juce::dontSendNotification);
    detectorChoice.setAccentColour(primary);
    detectorChoice.setTooltip("Global detector mode");

    externalSidechainButton.setTextOverride("EXT SC");
    configureToggle(externalSidechainButton, "Use the host external sidechain detector input");
    sidechainListenButton.setGlyph(OnOffButton::Glyph::Headphones);
    configureToggle(sidechainListenButton, "Listen to the filtered detector signal");

    // JUCE puts each later child in front, so the frames and module panels go in first and stay
    // behind the controls drawn over them.
    for (auto* child : std::initializer_list<juce::Component*>{
             &compressionSectionFrame, &compressionModulePanel, &globalSectionFrame, &globalModulePanel, &mixKnob,
             &modeChoice, &detectorChoice, &externalSidechainButton, &sidechainListenButton, &grIntelligence,
             &thresholdKnob, &ratioKnob, &attackKnob, &releaseKnob, &hpfKnob, &gainKnob })
        addAndMakeVisible(child);
}

VrelBottomControls::~VrelBottomControls() = default;

void VrelBottomControls::setActiveBandAccentColour(juce::Colour newAccent)
{
    // The member starts as the constructor's accent, so a first call with that same colour changes
    // nothing.
    if (newAccent == activeBandAccent)
        return;
    activeBandAccent = newAccent;
    grIntelligence.setAccentColour(newAccent);
    compressionModulePanel.setAccentColour(newAccent);
    for (auto* knob : { &thresholdKnob, &ratioKnob, &attackKnob, &releaseKnob, &hpfKnob, &gainKnob })
        knob->setAccentColour(newAccent);
    repaint();
}

int VrelBottomControls::globalColumnWidth(int width)
{
    // One seventh of the width after 40 pixels, at most 260 and never wider than the panel: width
    // 1400 gives 1360 / 7 = 194, and width 2000 gives 280, capped at 260.
    return std::clamp((width - 40) / 7, 0, std::min(kMaximumGlobalColumnWidth, nonNegative(width)));
}

juce::Rectangle<int> VrelBottomControls::compressionCorePanelBounds() const
{
    const auto bounds = getLocalBounds();
    const int global = globalColumnWidth(bounds.getWidth());
    // The core runs from the left edge to a gap short of the GLOBAL column, below the header band:
    // width 1400 gives 1400 - 194 - 10 = 1196.
    return { bounds.getX(), bounds.getY() + kHeaderBandHeight,
             nonNegative(bounds.getWidth() - global - kSectionGap),
             nonNegative(bounds.getHeight() - kHeaderBandHeight) };
}

void VrelBottomControls::paint(juce::Graphics&)
{
}

void VrelBottomControls::resized()
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX();
    const int y = bounds.getY();
    const int width = bounds.getWidth();
    const int height = bounds.getHeight();

    const int global = globalColumnWidth(width);
    globalSectionFrame.setBounds(x + width - global, y + kHeaderBandHeight, global,
                                 nonNegative(height - kHeaderBandHeight));
    const int p = globalSectionFrame.contentPadding;
    const auto globalFrame = globalSectionFrame.getBounds();
    globalModulePanel.setBounds(globalFrame.getX() + p, globalFrame.getY() + p,
                                nonNegative(globalFrame.getWidth() - 2 * p),
                                nonNegative(globalFrame.getHeight() - 2 * p));

    const auto core = compressionCorePanelBounds();
    compressionSectionFrame.setBounds(core);
    const int innerWidth = nonNegative(core.getWidth() - 2 * kSectionPadding);
    const int innerHeight = nonNegative(core.getHeight() - 2 * kSectionPadding);
    // Half the inner width less the gap, minus 126, but at least 320: a core 1196 wide has inner
    // width 1176, (1176 - 10) / 2 = 583, and 583 - 126 = 457.
    const int grWidth = std::max(std::max(0, (innerWidth - kSectionGap) / 2) - 126, kMinimumGainReductionPanelWidth);
    grIntelligence.setBounds(core.getX() + kSectionPadding, core.getY() + kSectionPadding, grWidth, innerHeight);
    // The module panel takes what is left to the right: 1176 - 457 - 10 = 709 in the example, and
    // zero when the minimum width leaves nothing.
    compressionModulePanel.setBounds(grIntelligence.getRight() + kSectionGap, core.getY() + kSectionPadding,
                                     nonNegative(innerWidth - grWidth - kSectionGap), innerHeight);

    // The knob row keeps its size in a narrower panel and then reaches past its right edge.
    const auto module = compressionModulePanel.getBounds();
    // At 709 wide, (709 - 716) / 2 is -3, so the row starts at the 18-pixel margin.
    const int knobX = module.getX() + std::max((module.getWidth() - kBandKnobRowWidth) / 2, kModulePadding);
    const int knobHeight = nonNegative(innerHeight - 66);
    // THRESHOLD starts 58 below the core and the small knobs 68, with heights 10 apart, so every
    // bottom lands at innerHeight - 8 below the core's top.
    const int knobTop = core.getY() + 58;
    thresholdKnob.setBounds(knobX, knobTop, 176, knobHeight);
    const int smallKnobTop = core.getY() + 68;
    const int smallKnobHeight = nonNegative(knobHeight - 10);
    // THRESHOLD is 176 wide plus a 12-pixel gap, then each 96-wide knob steps 108; the last starts
    // at 620 and ends at 716, the row width.
    int offset = 188;
    for (auto* knob : { &ratioKnob, &attackKnob, &releaseKnob, &hpfKnob, &gainKnob })
    {
        knob->setBounds(knobX + offset, smallKnobTop, 96, smallKnobHeight);
        offset += 108;
    }

    const auto globalModule = globalModulePanel.getBounds();
    const int gx = globalModule.getX();
    const int gy = globalModule.getY();
    const int rowWidth = nonNegative(globalModule.getWidth() - 2 * kModulePadding);
    // Rows sit 32 apart and are 26 high, which leaves a 6-pixel gap, the same gap the two toggles
    // keep between them.
    detectorChoice.setBounds(gx + kModulePadding, gy + 36, rowWidth, kRowHeight);
    modeChoice.setBounds(gx + kModulePadding, gy + 68, rowWidth, kRowHeight);
    const int toggleWidth = std::max(0, (rowWidth - 6) / 2);
    externalSidechainButton.setBounds(gx + kModulePadding, gy + 100, toggleWidth, kRowHeight);
    sidechainListenButton.setBounds(externalSidechainButton.getRight() + 6, gy + 100, toggleWidth, kRowHeight);

    // MIX starts below the toggle row, lower where needed so that its top is 44 above the ratio
    // knob's vertical centre.
    const int mixTop = std::max(gy + 128, ratioKnob.getY() + ratioKnob.getHeight() / 2 - 44);
    // Its height stops 18 above the module panel's bottom and stays between 0 and 100; the
    // 118-wide knob is centred across the panel.
    const int mixHeight = std::clamp(gy + globalModule.getHeight() - 18 - mixTop, 0, 100);
    mixKnob.setBounds(gx + globalModule.getWidth() / 2 - 59, mixTop, 118, mixHeight);
}
} // namespace tarvesh::dunmeresaucebuscomp
