// The editor shell's surface: what construction builds (configuration, header content, texts),
// the preset name and init action, the header's context mode, and the non-owning content slots.
#include "ui_pro/effect_editor_master/EffectEditorMaster.h"

#include "ui_pro/controls/header/StandardMenuItems.h"
#include "ui_pro/effect_editor_master/ShellTestSupport.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarvesh::ui_pro::effect_editor_master
{
namespace
{

using R = juce::Rectangle<int>;

TEST(EffectEditorMasterTest, ADefaultConfigurationCarriesTheLibraryDefaults)
{
    // These are the defaults a Config carries before anything is set; the other tests build on
    // them.
    const EffectEditorMaster::Config config;
    EXPECT_EQ(config.productInfo.title, "Tarvesh");
    EXPECT_EQ(config.productInfo.subtitle, "");
    EXPECT_EQ(config.productInfo.version, "");
    EXPECT_EQ(config.productInfo.presetName, "-- init --");
    EXPECT_EQ(config.productInfo.brandName, "TARVESH");
    EXPECT_TRUE(config.abControlVisible);
    EXPECT_FLOAT_EQ(config.chartAreaRatio, 0.618f);
    EXPECT_FALSE(config.rightBarVisible);
    EXPECT_TRUE(config.activeBandVisible);
    EXPECT_EQ(config.controlsHeaderBandHeight, 0);
    EXPECT_EQ(config.chartHeightTrim, 0);
    EXPECT_FALSE(config.routingRowVisible);
    EXPECT_FALSE(config.channelListenVisible);
}

TEST(EffectEditorMasterTest, ADefaultShellShowsTheDefaultTextsAndNoBarOrBand)
{
    EffectEditorMaster shell;
    // A default shell takes the 1672x951 size, and it is opaque, so nothing behind it needs
    // painting.
    EXPECT_EQ(shell.getBounds(), R(0, 0, 1672, 951));
    EXPECT_TRUE(shell.isOpaque());
    EXPECT_EQ(shell.header.getProductTitle(), "Tarvesh");
    EXPECT_EQ(shell.header.getProductSubtitle(), "");
    EXPECT_EQ(shell.header.getBrandName(), "TARVESH");
    EXPECT_EQ(shell.header.getPresetName(), "-- init --");
    // The default preset name is the init name, so the selector shows it with no current preset
    // (index -1, count 0).
    EXPECT_EQ(shell.presetSelector.getCurrentIndex(), -1);
    EXPECT_EQ(shell.presetSelector.getPresetCount(), 0);
    EXPECT_EQ(shell.presetSelector.getDisplayName(), "-- init --");
    EXPECT_EQ(shell.getFooter().getVersionLabel().getText(), "");
    EXPECT_NE(shell.abControl, nullptr);
    EXPECT_TRUE(shell.getRightBarBounds().isEmpty());
    EXPECT_TRUE(shell.getControlsHeaderBandBounds().isEmpty());
    EXPECT_FALSE(shell.chartActiveBar.isVisible());
    EXPECT_FALSE(shell.chartActiveBar.isRoutingRowVisible());
    EXPECT_FALSE(shell.globalPanel.isVisible());
    EXPECT_FALSE(shell.getInputOutputPanel().isVisible());
    EXPECT_TRUE(shell.globalPanel.activeTargetReadout.isBandVisible());
    EXPECT_TRUE(shell.chartActiveBar.laneBandSelector.bandSectionVisible);
    EXPECT_FALSE(shell.hasInitAction());
}

TEST(EffectEditorMasterTest, ConstructionAppliesTheConfiguration)
{
    // bandedConfig comes from the shared test support. Only the preset name, the brand and the
    // active band are changed here, and every other value must come through from it.
    auto config = bandedConfig();
    config.productInfo.presetName = "Drum Bus";
    config.productInfo.brandName = "maker";
    config.activeBandVisible = false;
    EffectEditorMaster shell(config);

    EXPECT_EQ(shell.header.getProductTitle(), "Bus Compressor");
    EXPECT_EQ(shell.header.getProductSubtitle(), "Three-band glue for busses");
    EXPECT_EQ(shell.header.getBrandName(), "maker");
    EXPECT_EQ(shell.header.getPresetName(), "Drum Bus");
    // Because "Drum Bus" is not the init name, the selector lists one preset and selects it.
    EXPECT_EQ(shell.presetSelector.getCurrentIndex(), 0);
    EXPECT_EQ(shell.presetSelector.getPresetCount(), 1);
    // The footer puts "v" in front of the stored version.
    EXPECT_EQ(shell.getFooter().getVersionLabel().getText(), "v1.0.0");
    EXPECT_FALSE(shell.globalPanel.activeTargetReadout.isBandVisible());
    EXPECT_FALSE(shell.chartActiveBar.laneBandSelector.bandSectionVisible);
    EXPECT_TRUE(shell.chartActiveBar.isRoutingRowVisible());
    EXPECT_TRUE(shell.chartActiveBar.isChannelListenVisible());
    EXPECT_TRUE(shell.chartActiveBar.channelListen.isVisible());
    EXPECT_TRUE(shell.chartActiveBar.isVisible());
    EXPECT_EQ(shell.config.controlsHeaderBandHeight, 30);
    EXPECT_EQ(shell.config.chartHeightTrim, 15);
}

// Every header control sits at y 18 with height 32, and each has an 8-pixel gap before the next.
// For example, power ends at 1074 + 32 = 1106 and the selector starts at 1114; menu ends at 1620 +
// 38 = 1658. The hidden close button ends at the same 1658, in the menu's place.
TEST(EffectEditorMasterTest, HeaderControlsSitInTheirSlots)
{
    struct Case
    {
        const char* name;
        std::function<const juce::Component*(const EffectEditorMaster&)> component;
        R bounds;
        bool visible;
    };
    const Case cases[] = {
        { "power", [](const EffectEditorMaster& s) { return &s.powerButton; }, { 1074, 18, 32, 32 }, true },
        { "preset selector",
          [](const EffectEditorMaster& s) { return &s.presetSelector; },
          { 1114, 18, 286, 32 },
          true },
        { "undo/redo",
          [](const EffectEditorMaster& s) { return &s.undoRedoControl; },
          { 1408, 18, 78, 32 },
          true },
        { "A/B", [](const EffectEditorMaster& s) { return s.abControl.get(); }, { 1494, 18, 70, 32 }, true },
        { "copy/paste",
          [](const EffectEditorMaster& s) { return &s.copyPasteControl; },
          { 1572, 18, 40, 32 },
          true },
        { "menu", [](const EffectEditorMaster& s) { return &s.menuControl; }, { 1620, 18, 38, 32 }, true },
        { "context close",
          [](const EffectEditorMaster& s) { return &s.getContextCloseButton(); },
          { 1626, 18, 32, 32 },
          false },
    };
    EffectEditorMaster shell;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto* component = c.component(shell);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->getParentComponent(), &shell.header);
        EXPECT_EQ(component->getBounds(), c.bounds);
        EXPECT_EQ(component->isVisible(), c.visible);
    }
    EXPECT_TRUE(shell.powerButton.getClickingTogglesState());
    EXPECT_FALSE(shell.getContextCloseButton().getClickingTogglesState());
    // Seven slots: the six visible controls plus the hidden close button.
    EXPECT_EQ(shell.header.getComponentSlotCount(), 7);
}

TEST(EffectEditorMasterTest, WithoutTheAbControlNothingTakesItsSlot)
{
    EffectEditorMaster::Config config;
    config.abControlVisible = false;
    EffectEditorMaster shell(config);
    EXPECT_EQ(shell.abControl, nullptr);
    // With no A/B control there is one slot fewer. No child may overlap the A/B slot, so the other
    // controls keep their places instead of closing the gap.
    EXPECT_EQ(shell.header.getComponentSlotCount(), 6);
    for (auto* child : shell.header.getChildren())
        EXPECT_FALSE(child->getBounds().intersects(R(1494, 18, 70, 32)));

    // Context mode must still hide and restore the menu when the A/B control is missing.
    shell.setHeaderContextMode(true, "Profile");
    EXPECT_FALSE(shell.menuControl.isVisible());
    shell.setHeaderContextMode(false, {});
    EXPECT_TRUE(shell.menuControl.isVisible());
}

TEST(EffectEditorMasterTest, SetPresetNameTellsTheSelectorWhetherItIsTheInitName)
{
    struct Case
    {
        const char* name;
        juce::String presetName;
        int index;
        int count;
    };
    // The init name is matched after trimming whitespace and ignoring case, but the inner spacing
    // must match exactly. So "--init--" and "-- init -- copy" count as real presets, as does the
    // empty name.
    const Case cases[] = {
        { "init name", "-- init --", -1, 0 },
        { "upper case with blanks", "  -- INIT --\t", -1, 0 },
        { "mixed case", "-- Init --", -1, 0 },
        { "other spacing", "--init--", 0, 1 },
        { "init inside a longer name", "-- init -- copy", 0, 1 },
        { "a preset", "Drum Bus", 0, 1 },
        { "empty", "", 0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EffectEditorMaster shell;
        shell.setPresetName(c.presetName);
        EXPECT_EQ(shell.presetSelector.getCurrentIndex(), c.index);
        EXPECT_EQ(shell.presetSelector.getPresetCount(), c.count);
        // The trimming is used only for the comparison; the selector, the header and the config
        // all keep the name exactly as given.
        EXPECT_EQ(shell.presetSelector.getDisplayName(), c.presetName); // untrimmed
        EXPECT_EQ(shell.header.getPresetName(), c.presetName);
        EXPECT_EQ(shell.config.productInfo.presetName, c.presetName);
    }
}

TEST(EffectEditorMasterTest, TheInitButtonRunsTheInitActionWhenOneIsSet)
{
    EffectEditorMaster shell;
    // With no action set, both the selector's init and the shell's trigger must do nothing.
    shell.presetSelector.triggerInit(); // nothing set: nothing happens
    shell.triggerInitAction();

    int runs = 0;
    // The token is captured by value in the first action. After reset() the stored action is its
    // only owner, so watch expires only once the shell lets go of that action.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    shell.setInitAction([&runs, token] { ++runs; });
    token.reset();
    EXPECT_TRUE(shell.hasInitAction());
    shell.presetSelector.triggerInit();
    shell.triggerInitAction();
    // Both the selector's init button and triggerInitAction run the same stored action, once each.
    EXPECT_EQ(runs, 2);

    shell.setInitAction([&runs] { runs += 10; });
    // Setting a new action must release the old one rather than keep a copy.
    EXPECT_TRUE(watch.expired()); // the previous action was released
    shell.presetSelector.triggerInit();
    EXPECT_EQ(runs, 12);

    // An empty function counts as no action, so the init button does nothing and runs stays at 12.
    shell.setInitAction({});
    shell.presetSelector.triggerInit();
    EXPECT_EQ(runs, 12);
}

TEST(EffectEditorMasterTest, ContextModeSwapsTheTitleForTheLabelAndTheControlsForTheCloseButton)
{
    struct Case
    {
        const char* name;
        bool abControl;
    };
    // Runs with and without the A/B control, since context mode must hide and restore it only when
    // it exists.
    for (const auto& c : { Case { "with A/B", true }, Case { "without A/B", false } })
    {
        SCOPED_TRACE(c.name);
        auto config = bandedConfig();
        config.abControlVisible = c.abControl;
        EffectEditorMaster shell(config);
        // Renaming before entering context mode shows that leaving restores the current product
        // info, not the values from construction.
        shell.setProductInfo("Renamed", "New line");
        std::vector<const juce::Component*> controls { &shell.presetSelector, &shell.undoRedoControl,
                                                       &shell.copyPasteControl, &shell.powerButton,
                                                       &shell.menuControl };
        if (shell.abControl != nullptr)
            controls.push_back(shell.abControl.get());

        shell.setHeaderContextMode(true, "Editing profile");
        EXPECT_EQ(shell.header.getBrandContextLabel(), "Editing profile");
        EXPECT_EQ(shell.header.getProductTitle(), "");
        EXPECT_EQ(shell.header.getProductSubtitle(), "");
        for (const auto* control : controls)
            EXPECT_FALSE(control->isVisible());
        EXPECT_TRUE(shell.getContextCloseButton().isVisible());

        {
            // Clicks the centre of the close button, given in shell coordinates, through real
            // mouse events.
            uitest::SimulatedMouse mouse(shell);
            const auto closeButton = shell.getContextCloseButton().getScreenBounds().toFloat().getCentre()
                                     - shell.getScreenPosition().toFloat();
            // With no callback set, the click must do nothing.
            mouse.click(closeButton); // unset: nothing happens
            int closes = 0;
            shell.onHeaderContextClose = [&closes] { ++closes; };
            mouse.click(closeButton);
            EXPECT_EQ(closes, 1);
            // The close button does not toggle, so clicking leaves its state off.
            EXPECT_FALSE(shell.getContextCloseButton().getToggleState());
        }

        // Leaving context mode ignores the label argument and clears the label.
        shell.setHeaderContextMode(false, "ignored");
        EXPECT_EQ(shell.header.getBrandContextLabel(), "");
        EXPECT_EQ(shell.header.getProductTitle(), "Renamed");
        EXPECT_EQ(shell.header.getProductSubtitle(), "New line");
        for (const auto* control : controls)
            EXPECT_TRUE(control->isVisible());
        EXPECT_FALSE(shell.getContextCloseButton().isVisible());
    }
}

TEST(EffectEditorMasterTest, TextSettersStoreWhatTheyShow)
{
    EffectEditorMaster shell;
    // Each setter must both store its value in config and show it in the header or the footer,
    // where the version gains its "v" prefix.
    shell.setProductInfo("Title", "Sub");
    shell.setVersion("2.1");
    shell.setBrandName("Brand");
    shell.setBrandContextLabel("Context");
    EXPECT_EQ(shell.config.productInfo.title, "Title");
    EXPECT_EQ(shell.config.productInfo.subtitle, "Sub");
    EXPECT_EQ(shell.config.productInfo.version, "2.1");
    EXPECT_EQ(shell.config.productInfo.brandName, "Brand");
    EXPECT_EQ(shell.header.getProductTitle(), "Title");
    EXPECT_EQ(shell.header.getProductSubtitle(), "Sub");
    EXPECT_EQ(shell.getFooter().getVersionLabel().getText(), "v2.1");
    EXPECT_EQ(shell.header.getBrandName(), "Brand");
    EXPECT_EQ(shell.header.getBrandContextLabel(), "Context");
}

TEST(EffectEditorMasterTest, TheStandardHelpItemIsTheLibrarysOwn)
{
    for (const bool ticked : { false, true })
    {
        // The shell's helper must give the same id, label and section as the library's own help
        // item, and carry the tick state through.
        const auto item = EffectEditorMaster::makeStandardHelpMenuItem(ticked);
        const auto expected = controls::makeHelpMenuItem(ticked);
        EXPECT_EQ(item.id, expected.id);
        EXPECT_EQ(item.label, expected.label);
        EXPECT_EQ(item.section, expected.section);
        EXPECT_EQ(item.checked, ticked);
    }
}

/// A shell with the banded configuration and two plain content components.
struct ShellWithContent
{
    // The default size is set again so that the slot bounds in the tests below are known.
    ShellWithContent() { shell.setSize(1672, 951); }
    EffectEditorMaster shell { bandedConfig() };
    juce::Component chart;
    juce::Component controls;
};

// Both slots must follow the same rules: content is added as a child, made visible, put in the
// slot and hides the placeholder. The same pointer again does no layout, a replacement removes the
// old child, and null brings the placeholder back.
TEST(EffectEditorMasterTest, ContentTakesItsSlotAndHidesThePlaceholder)
{
    struct Case
    {
        const char* name;
        std::function<void(EffectEditorMaster&, juce::Component*)> set;
        std::function<juce::Component*(const EffectEditorMaster&)> get;
        std::function<const juce::Component&(const EffectEditorMaster&)> placeholder;
        R slot;
    };
    const Case cases[] = {
        { "chart",
          &EffectEditorMaster::setChartContent,
          &EffectEditorMaster::getChartContent,
          [](const EffectEditorMaster& s) -> const juce::Component& { return s.getChartPlaceholder(); },
          { 10, 78, 1652, 470 } },
        { "controls",
          &EffectEditorMaster::setControlsContent,
          &EffectEditorMaster::getControlsContent,
          [](const EffectEditorMaster& s) -> const juce::Component&
          { return s.getControlsPlaceholderLabel(); },
          { 220, 568, 1232, 295 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShellWithContent f;
        juce::Component content;
        // The content starts hidden to show that setting it makes it visible.
        content.setVisible(false);
        EXPECT_TRUE(c.placeholder(f.shell).isVisible());

        c.set(f.shell, &content);
        EXPECT_EQ(c.get(f.shell), &content);
        EXPECT_EQ(content.getParentComponent(), &f.shell);
        EXPECT_TRUE(content.isVisible());
        EXPECT_EQ(content.getBounds(), c.slot);
        EXPECT_FALSE(c.placeholder(f.shell).isVisible());

        // The same content again: no relayout.
        content.setBounds(1, 2, 3, 4);
        c.set(f.shell, &content);
        EXPECT_EQ(content.getBounds(), R(1, 2, 3, 4));

        // Another content replaces it; the first leaves the children but lives on.
        juce::Component other;
        c.set(f.shell, &other);
        EXPECT_EQ(content.getParentComponent(), nullptr);
        EXPECT_EQ(other.getBounds(), c.slot);

        // Null empties the slot and brings the placeholder back.
        c.set(f.shell, nullptr);
        EXPECT_EQ(c.get(f.shell), nullptr);
        EXPECT_EQ(other.getParentComponent(), nullptr);
        EXPECT_TRUE(c.placeholder(f.shell).isVisible());
    }
}

TEST(EffectEditorMasterTest, ClearingASlotIsSettingNull)
{
    ShellWithContent f;
    f.shell.setChartContent(&f.chart);
    f.shell.setControlsContent(&f.controls);
    f.shell.clearChartContent();
    f.shell.clearControlsContent();
    EXPECT_EQ(f.shell.getChartContent(), nullptr);
    EXPECT_EQ(f.shell.getControlsContent(), nullptr);
    EXPECT_TRUE(f.shell.getChartPlaceholder().isVisible());
    EXPECT_TRUE(f.shell.getControlsPlaceholderLabel().isVisible());
}

TEST(EffectEditorMasterTest, ContentStacksUnderTheBarPanelsFooterAndHeader)
{
    ShellWithContent f;
    f.shell.setChartContent(&f.chart);
    f.shell.setControlsContent(&f.controls);
    const auto indexOf = [&f](const juce::Component& c) { return f.shell.getIndexOfChildComponent(&c); };
    // Children are in drawing order. Both contents are lowest, so the active bar, the side panels
    // and the footer draw over them, and the header is the topmost child.
    EXPECT_LT(indexOf(f.chart), indexOf(f.controls));
    EXPECT_LT(indexOf(f.controls), indexOf(f.shell.chartActiveBar));
    EXPECT_LT(indexOf(f.shell.chartActiveBar), indexOf(f.shell.inputPanel));
    EXPECT_LT(indexOf(f.shell.inputPanel), indexOf(f.shell.outputPanel));
    EXPECT_LT(indexOf(f.shell.outputPanel), indexOf(f.shell.getFooter()));
    EXPECT_EQ(indexOf(f.shell.header), f.shell.getNumChildComponents() - 1);
}

// Ending the shell's scope must detach both contents without deleting them. The setBounds call
// afterwards uses the chart to show it is still alive.
TEST(EffectEditorMasterLifetime, TheShellNeverDeletesItsContent)
{
    juce::Component chart;
    juce::Component controls;
    {
        EffectEditorMaster shell(bandedConfig());
        shell.setChartContent(&chart);
        shell.setControlsContent(&controls);
    }
    // Both outlived the shell and were let go of.
    EXPECT_EQ(chart.getParentComponent(), nullptr);
    EXPECT_EQ(controls.getParentComponent(), nullptr);
    chart.setBounds(0, 0, 10, 10);
}

// Deleting content while it is set must empty the slot on its own, so getChartContent returns null
// without any call on the shell.
TEST(EffectEditorMasterLifetime, ContentDestroyedWhileSetLeavesItsSlot)
{
    EffectEditorMaster shell(bandedConfig());
    auto chart = std::make_unique<juce::Component>();
    shell.setChartContent(chart.get());
    chart.reset();
    EXPECT_EQ(shell.getChartContent(), nullptr);

    // The next layout treats the slot as empty.
    shell.setSize(1929, 951);
    EXPECT_TRUE(shell.getChartPlaceholder().isVisible());

    // Clearing after the content died is a change like any other (no stale pointer is kept).
    shell.setSize(1672, 951);
    shell.clearChartContent();
    EXPECT_TRUE(shell.getChartPlaceholder().isVisible());
    // After clearing, the placeholder fills the chart slot at the default size, and new content
    // takes the same bounds.
    EXPECT_EQ(shell.getChartPlaceholder().getBounds(), R(10, 78, 1652, 470));

    juce::Component replacement;
    shell.setChartContent(&replacement);
    EXPECT_EQ(replacement.getBounds(), R(10, 78, 1652, 470));
}

// Destroying the shell with the preset browser open must close the browser exactly once and detach
// the content. The messages pumped afterwards let any queued callbacks run after the shell is
// gone.
TEST(EffectEditorMasterLifetime, DestroyingTheShellWithItsBrowserOpenAndContentSet)
{
    juce::Component chart;
    int closed = 0;
    {
        EffectEditorMaster shell(bandedConfig());
        shell.setChartContent(&chart);
        shell.presetSelector.onBrowserClosed = [&closed] { ++closed; };
        shell.presetSelector.openBrowser();
        ASSERT_TRUE(shell.presetSelector.isBrowserOpen());
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(chart.getParentComponent(), nullptr);
    uitest::pumpMessages(30);
}

} // namespace
} // namespace tarvesh::ui_pro::effect_editor_master
