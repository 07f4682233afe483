/*
 * Builds the editor shell. The constructor sanitises the configuration, passes its flags to the
 * chart bar and global panel, adds the children in stacking order, fills the header's slots and
 * applies the product texts. The text setters write into shellConfig.productInfo so that
 * setHeaderContextMode can restore the title and subtitle later. Slot content is tracked by a raw
 * pointer paired with a SafePointer, so content deleted by its owner is noticed and replaced
 * rather than treated as still set.
 */
#include "ui_pro/effect_editor_master/EffectEditorMaster.h"

#include "ui_pro/controls/header/StandardMenuItems.h"
#include "ui_pro/style/AccentColours.h"
#include "ui_pro/style/Canvas.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvesh::ui_pro::effect_editor_master
{
namespace
{

/// The preset name that stands for "no preset loaded" (the shell's own copy).
const juce::String kInitPresetName { "-- init --" };

juce::Colour primaryAccent()
{
    return style::accentColor(style::AccentColorRole::Primary);
}

juce::Colour cyanAccent()
{
    return style::accentColor(style::AccentColorRole::Cyan);
}

/// The close icon of the header's context mode: an X of two strokes in a 24 x 24 design space.
juce::Path makeCloseIcon()
{
    // Two separate subpaths make a stroke draw two crossing lines rather than one joined polyline.
    juce::Path icon;
    icon.startNewSubPath(0.0f, 0.0f);
    icon.lineTo(24.0f, 24.0f);
    icon.startNewSubPath(24.0f, 0.0f);
    icon.lineTo(0.0f, 24.0f);
    return icon;
}

} // namespace

float EffectEditorMaster::sanitizeChartAreaRatio(float ratio)
{
    // NaN and infinities give the default before clamping. For example, 0.9 becomes 0.82 and 0.1
    // becomes 0.25.
    if (! std::isfinite(ratio))
        return 0.618f;
    return std::clamp(ratio, 0.25f, 0.82f);
}

EffectEditorMaster::EffectEditorMaster() : EffectEditorMaster(Config {})
{
}

EffectEditorMaster::EffectEditorMaster(Config configToUse)
    : shellConfig(std::move(configToUse)), inputPanel("INPUT", primaryAccent()),
      outputPanel("OUTPUT", primaryAccent()), globalPanel(primaryAccent(), cyanAccent()),
      inputOutputPanel(primaryAccent(), cyanAccent()), contextCloseButton(primaryAccent()),
      powerButton(primaryAccent())
{
    setOpaque(true);
    // Sanitised here so every later layout sees a ratio within 0.25..0.82.
    shellConfig.chartAreaRatio = sanitizeChartAreaRatio(shellConfig.chartAreaRatio);

    globalPanel.setActiveBandVisible(shellConfig.activeBandVisible);
    chartActiveBar.laneBandSelector.setBandSectionVisible(shellConfig.activeBandVisible);
    chartActiveBar.setRoutingRowVisible(shellConfig.routingRowVisible);
    chartActiveBar.setChannelListenVisible(shellConfig.channelListenVisible);

    // Children added later sit above earlier ones, so these three panels form the bottom layer and
    // the placeholders, side panels and footer are drawn over them.
    for (auto* panel : std::initializer_list<juce::Component*> { &header, &upperBodyPanel,
                                                                 &bottomControlPanel, &rightBarPanel })
        addAndMakeVisible(panel);

    configurePlaceholder(controlsPlaceholderLabel, "CONTROL SLOT");

    addAndMakeVisible(chartPlaceholder);
    addAndMakeVisible(controlsPlaceholderLabel);
    addChildComponent(chartActiveBar);
    for (auto* panel : std::initializer_list<juce::Component*> { &inputPanel, &outputPanel, &globalPanel,
                                                                 &inputOutputPanel, &footer })
        addAndMakeVisible(panel);

    setSize(style::canvas().width, style::canvas().height);
    buildHeaderFooterContent();

    // Copied because each setter below writes back into shellConfig.productInfo.
    const auto info = shellConfig.productInfo;
    setBrandName(info.brandName);
    setProductInfo(info.title, info.subtitle);
    setPresetName(info.presetName);
    setVersion(info.version);
}

EffectEditorMaster::~EffectEditorMaster()
{
    // The header places controls that are members of this shell and die before it; let go of
    // them first so no layout of the header can reach one.
    header.clearComponentSlots();
}

void EffectEditorMaster::buildHeaderFooterContent()
{
    const auto& slots = style::headerSlots();

    powerButton.setClickingTogglesState(true);
    header.setComponentSlot(powerButton, slots.powerSlot);
    header.setComponentSlot(presetSelector, slots.presetSelectorSlot);
    header.setComponentSlot(undoRedoControl, slots.undoRedoSlot);
    // Without the A/B control, abControl stays null, and later code such as setHeaderContextMode
    // skips it.
    if (shellConfig.abControlVisible)
    {
        abControl = std::make_unique<controls::ABControl>();
        header.setComponentSlot(*abControl, slots.abSlot);
    }
    header.setComponentSlot(copyPasteControl, slots.copyPasteSlot);
    header.setComponentSlot(menuControl, slots.menuSlot);

    // The close button of the context mode takes the menu's place, as a square as high as the
    // power button's slot, flush with the menu's right edge.
    contextCloseButton.setIcon(makeCloseIcon());
    contextCloseButton.setClickingTogglesState(false);
    contextCloseButton.onClick = [this]
    {
        if (onHeaderContextClose)
            onHeaderContextClose();
    };
    // Example: a power slot 30 high gives a 30 x 30 square whose top is the menu slot's top and
    // whose right edge is the menu slot's right edge.
    const int side = slots.powerSlot.getHeight();
    header.setComponentSlot(contextCloseButton,
                            { slots.menuSlot.getRight() - side, slots.menuSlot.getY(), side, side });
    // The close button shows only in context mode, through setHeaderContextMode.
    contextCloseButton.setVisible(false);

    // Routed through triggerInitAction so that a later setInitAction takes effect without rewiring
    // the selector.
    presetSelector.onInit = [this] { triggerInitAction(); };
}

void EffectEditorMaster::setPresetName(juce::String name)
{
    // " -- INIT -- " also counts as the init name, while the stored and shown name keeps its own
    // spacing and case.
    const bool isInitName = name.trim().equalsIgnoreCase(kInitPresetName);
    shellConfig.productInfo.presetName = name;
    if (isInitName)
        presetSelector.setPresetState(-1, 0, name);
    else
        presetSelector.setPresetState(0, 1, name);
    header.setPresetName(name);
}

void EffectEditorMaster::setProductInfo(juce::String title, juce::String subtitle)
{
    shellConfig.productInfo.title = title;
    shellConfig.productInfo.subtitle = subtitle;
    header.setProductTitle(std::move(title));
    header.setProductSubtitle(std::move(subtitle));
}

void EffectEditorMaster::setVersion(juce::String version)
{
    shellConfig.productInfo.version = version;
    footer.setVersion(std::move(version));
}

void EffectEditorMaster::setBrandName(juce::String brandName)
{
    shellConfig.productInfo.brandName = brandName;
    header.setBrandName(std::move(brandName));
}

void EffectEditorMaster::setBrandContextLabel(juce::String label)
{
    header.setBrandContextLabel(std::move(label));
}

void EffectEditorMaster::setHeaderContextMode(bool on, juce::String label)
{
    if (on)
    {
        // Only the on branch uses the label; turning the mode off clears it.
        header.setBrandContextLabel(std::move(label));
        header.setProductTitle({});
        header.setProductSubtitle({});
    }
    else
    {
        header.setBrandContextLabel({});
        header.setProductTitle(shellConfig.productInfo.title);
        header.setProductSubtitle(shellConfig.productInfo.subtitle);
    }

    // abControl may be null, hence the check.
    for (auto* control :
         std::initializer_list<juce::Component*> { &presetSelector, &undoRedoControl, abControl.get(),
                                                   &copyPasteControl, &powerButton, &menuControl })
        if (control != nullptr)
            control->setVisible(! on);
    contextCloseButton.setVisible(on);
}

controls::MenuItem EffectEditorMaster::makeStandardHelpMenuItem(bool ticked)
{
    return controls::makeHelpMenuItem(ticked);
}

void EffectEditorMaster::setInitAction(std::function<void()> action)
{
    initAction = std::move(action);
}

void EffectEditorMaster::triggerInitAction()
{
    if (initAction)
        initAction();
}

void EffectEditorMaster::setSlotContent(ContentSlot& slot, juce::Component* content)
{
    // Unchanged only while the stored content is still alive: a content that died while set must
    // not leave the slot looking occupied.
    if (content == slot.assigned && slot.live.getComponent() == slot.assigned)
        return;

    // Only a previous content that is still alive is removed, and it is never deleted.
    if (auto* previous = slot.live.getComponent())
        removeChildComponent(previous);

    slot.assigned = content;
    slot.live = content;
    if (content != nullptr)
        addAndMakeVisible(content);
    // Lets the placement, visibility and stacking of the occupants follow the change.
    updatePluggableSlotBounds();
}

void EffectEditorMaster::setChartContent(juce::Component* content)
{
    setSlotContent(chartContent, content);
}

void EffectEditorMaster::setControlsContent(juce::Component* content)
{
    setSlotContent(controlsContent, content);
}

void EffectEditorMaster::clearChartContent()
{
    // Null content empties the slot through the same path as any other content.
    setChartContent(nullptr);
}

void EffectEditorMaster::clearControlsContent()
{
    setControlsContent(nullptr);
}

} // namespace tarvesh::ui_pro::effect_editor_master
