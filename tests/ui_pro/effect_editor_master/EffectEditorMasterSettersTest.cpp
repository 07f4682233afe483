// The shell's setters: what each passes on to the footer, the side panels and the input/output
// panel, the gain titles by view, and the layout options that relayout only on a change.
#include "ui_pro/effect_editor_master/EffectEditorMaster.h"

#include "ui_pro/effect_editor_master/ShellTestSupport.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>

namespace tarvesh::ui_pro::effect_editor_master
{
namespace
{

using R = juce::Rectangle<int>;
using ViewMode = controls::LaneBandSelectorControl::ViewMode;
using PeakWarning = controls::SmallMeter::PeakWarning;

// Each case runs its setter on a new default shell and then reads the result back only through
// getFooter(). This shows that the shell passes each value on to the matching footer tile.
TEST(EffectEditorMasterSettersTest, FooterSettersReachTheirTiles)
{
    using Step = std::function<void(EffectEditorMaster&)>;
    using Check = std::function<bool(const controls::EffectFooterControl&)>;
    struct Case
    {
        const char* name;
        Step set;
        Check check;
    };
    const Case cases[] = {
        { "telemetry", [](EffectEditorMaster& s) { s.setFooterTelemetry(44100.0, 5.5, 12.5f); },
          [](const controls::EffectFooterControl& f)
          {
              // Exact equality is used on purpose: the values are passed through unchanged, and
              // 44100, 5.5 and 12.5 are all exact in float.
              return f.getSampleRateControl().getSampleRateHz() == 44100.0
                     && f.getLatencyControl().getLatencyMilliseconds() == 5.5f
                     && f.getCpuUsageControl().getCpuPercent() == 12.5f;
          } },
        { "fixed oversampling", [](EffectEditorMaster& s) { s.setFooterFixedOversamplingRate(1); },
          [](const controls::EffectFooterControl& f)
          { return f.getOversamplingControl().getValueText() == "1x"; } },
        { "level knob", [](EffectEditorMaster& s) { s.setFooterOutputLevelKnobVisible(true); },
          [](const controls::EffectFooterControl& f)
          { return f.getOutputModeControl().isOutputLevelKnobVisible(); } },
        { "output mode", [](EffectEditorMaster& s) { s.setFooterOutputMode(controls::OutputMode::Mono); },
          [](const controls::EffectFooterControl& f)
          { return f.getOutputModeControl().getOutputMode() == controls::OutputMode::Mono; } },
        { "meter peaks", [](EffectEditorMaster& s) { s.setFooterMeterPeaks(0.5f, 0.25f, 1.0f, 0.125f); },
          [](const controls::EffectFooterControl& f)
          {
              // The peaks are given as 0.5 and 0.25 for input and 1.0 and 0.125 for output. Meter
              // 0 must therefore fall from a higher dB than meter 1 on both sides, which shows the
              // arguments reach the meters in order.
              return f.getInputMeters().getMeter(0).getFallingPeakDb()
                         > f.getInputMeters().getMeter(1).getFallingPeakDb()
                     && f.getOutputMeters().getMeter(0).getFallingPeakDb()
                            > f.getOutputMeters().getMeter(1).getFallingPeakDb();
          } },
        { "peak warnings",
          [](EffectEditorMaster& s)
          { s.setFooterOutputMeterPeakWarningsDb(-1.0f, 0.5f, PeakWarning::None, PeakWarning::Clip); },
          [](const controls::EffectFooterControl& f)
          {
              // The two floats are dB values and the two warnings belong to output meters 0 and 1.
              // Mixing None with Clip shows that each meter gets its own warning.
              return f.getOutputMeters().getMeter(0).getWarning() == PeakWarning::None
                     && f.getOutputMeters().getMeter(1).getWarning() == PeakWarning::Clip;
          } },
        { "input targets", [](EffectEditorMaster& s) { s.setFooterInputLevelTargets(0.25f, 0.75f); },
          [](const controls::EffectFooterControl& f)
          { return f.getInputMeters().getLevelTarget(0) == 0.25f; } },
        { "output targets", [](EffectEditorMaster& s) { s.setFooterOutputLevelTargets(0.75f, 0.25f); },
          [](const controls::EffectFooterControl& f)
          { return f.getOutputMeters().getLevelTarget(0) == 0.75f; } },
        { "input target texts", [](EffectEditorMaster& s) { s.setFooterInputLevelTargetTexts("-18", "-20"); },
          [](const controls::EffectFooterControl& f)
          { return f.getInputMeters().getLevelTargetText(0) == "-18"; } },
        { "output target texts", [](EffectEditorMaster& s) { s.setFooterOutputLevelTargetTexts("-1", "-2"); },
          [](const controls::EffectFooterControl& f)
          { return f.getOutputMeters().getLevelTargetText(1) == "-2"; } },
        { "both meters unlinked", [](EffectEditorMaster& s) { s.setFooterMeterLinkedMode(false); },
          [](const controls::EffectFooterControl& f)
          { return ! f.getInputMeters().isLinkedMode() && ! f.getOutputMeters().isLinkedMode(); } },
        { "input meters unlinked", [](EffectEditorMaster& s) { s.setFooterInputMeterLinkedMode(false); },
          [](const controls::EffectFooterControl& f)
          { return ! f.getInputMeters().isLinkedMode() && f.getOutputMeters().isLinkedMode(); } },
        { "output meters unlinked", [](EffectEditorMaster& s) { s.setFooterOutputMeterLinkedMode(false); },
          [](const controls::EffectFooterControl& f)
          { return f.getInputMeters().isLinkedMode() && ! f.getOutputMeters().isLinkedMode(); } },
        { "mid/side labels", [](EffectEditorMaster& s) { s.setFooterMeterMidSideMode(true); },
          [](const controls::EffectFooterControl& f)
          {
              // In mid/side mode the row labels change to M and S, with the side's prefix in
              // front: row 0 of the input reads "IN M", row 1 of the output reads "OUT S".
              return f.getInputMeters().getRowLabelText(0) == "IN M"
                     && f.getOutputMeters().getRowLabelText(1) == "OUT S";
          } },
        { "auto buttons hidden", [](EffectEditorMaster& s) { s.setFooterMeterAutoButtonsVisible(false); },
          [](const controls::EffectFooterControl& f)
          { return ! f.getInputMeters().areAutoButtonsVisible(); } },
        { "oversampling actions",
          [](EffectEditorMaster& s)
          {
              // With a quality getter set, the oversampling tile shows what getQuality reports;
              // for Master it is expected to read "8x". The setter lambda does nothing; it is
              // needed only so the actions are complete.
              controls::OversamplingActions actions;
              actions.getQuality = [] { return controls::OversamplingQuality::Master; };
              actions.setQuality = [](controls::OversamplingQuality) {};
              s.setFooterOversamplingActions(std::move(actions));
          },
          [](const controls::EffectFooterControl& f)
          { return f.getOversamplingControl().getValueText() == "8x"; } },
        { "oversampling actions cleared",
          [](EffectEditorMaster& s)
          {
              // Clearing right after setting must leave the tile unable to change quality. The
              // actions must really be dropped, not kept alongside.
              controls::OversamplingActions actions;
              actions.getQuality = [] { return controls::OversamplingQuality::Master; };
              actions.setQuality = [](controls::OversamplingQuality) {};
              s.setFooterOversamplingActions(std::move(actions));
              s.clearFooterOversamplingActions();
          },
          [](const controls::EffectFooterControl& f)
          { return ! f.getOversamplingControl().isQualityMutable(); } },
        { "max peaks reset",
          [](EffectEditorMaster& s)
          {
              // The peaks are driven to full scale first so a held maximum exists. The reset must
              // then return it to the meter floor, kMinDb.
              s.setFooterMeterPeaks(1.0f, 1.0f, 1.0f, 1.0f);
              s.resetFooterMeterMaxPeaks();
          },
          [](const controls::EffectFooterControl& f)
          { return f.getInputMeters().getMeter(0).getHeldMaxDb() == controls::SmallMeter::kMinDb; } },
    };
    // Each case gets a new shell, so no state from an earlier case can make a later check pass.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EffectEditorMaster shell;
        c.set(shell);
        EXPECT_TRUE(c.check(shell.getFooter()));
    }
}

// Each setter must reach both the side panel and the input/output panel, so the two kinds of panel
// never disagree about link or auto-gain.
TEST(EffectEditorMasterSettersTest, LinkAndAutoGainReachTheSidePanelsAndTheInputOutputPanel)
{
    using Step = std::function<void(EffectEditorMaster&)>;
    struct Case
    {
        const char* name;
        Step set;
        bool inputLinked, outputLinked, inputAuto, outputAuto;
    };
    // The side panels start linked, the input/output panel unlinked.
    const Case cases[] = {
        { "both unlinked", [](EffectEditorMaster& s) { s.setLinked(false); }, false, false, false, false },
        { "both linked", [](EffectEditorMaster& s) { s.setLinked(true); }, true, true, false, false },
        { "input unlinked", [](EffectEditorMaster& s) { s.setInputLinked(false); }, false, true, false,
          false },
        { "output unlinked", [](EffectEditorMaster& s) { s.setOutputLinked(false); }, true, false, false,
          false },
        { "input auto", [](EffectEditorMaster& s) { s.setInputAutoGain(true); }, true, true, true, false },
        { "output auto", [](EffectEditorMaster& s) { s.setOutputAutoGain(true); }, true, true, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EffectEditorMaster shell;
        // The input/output panel starts unlinked while the side panels start linked. Calling
        // setLinked(true) first gives all panels the same start, so every column of expected
        // values applies to both kinds.
        shell.setLinked(true); // a common start for both kinds of panel
        c.set(shell);
        const auto& io = shell.getInputOutputPanel();
        EXPECT_EQ(shell.inputPanel.isLinked(), c.inputLinked);
        EXPECT_EQ(shell.outputPanel.isLinked(), c.outputLinked);
        EXPECT_EQ(io.isInputLinked(), c.inputLinked);
        EXPECT_EQ(io.isOutputLinked(), c.outputLinked);
        EXPECT_EQ(shell.inputPanel.isAutoGain(), c.inputAuto);
        EXPECT_EQ(shell.outputPanel.isAutoGain(), c.outputAuto);
        EXPECT_EQ(io.isInputAutoGain(), c.inputAuto);
        EXPECT_EQ(io.isOutputAutoGain(), c.outputAuto);
    }
}

// Sets the gain titles from a view and checks the result on both side panels.
TEST(EffectEditorMasterSettersTest, GainTitlesFollowTheView)
{
    struct Case
    {
        const char* name;
        ViewMode view;
        const char* title;
        bool second;
        bool linkVisible;
    };
    // Only Stereo hides the link button. Only Right and Side show the second knob. Values outside
    // the enum, 9 and -1, fall back to "GAIN" with one knob and the link button shown.
    const Case cases[] = {
        { "stereo", ViewMode::Stereo, "GAIN", false, false },
        { "left", ViewMode::Left, "GAIN L", false, true },
        { "right", ViewMode::Right, "GAIN R", true, true },
        { "left/right", ViewMode::LeftRight, "GAIN", false, true },
        { "mid", ViewMode::Mid, "GAIN M", false, true },
        { "side", ViewMode::Side, "GAIN S", true, true },
        { "mid/side", ViewMode::MidSide, "GAIN", false, true },
        { "view 9", static_cast<ViewMode>(9), "GAIN", false, true },
        { "view -1", static_cast<ViewMode>(-1), "GAIN", false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EffectEditorMaster shell;
        // Right changes the title, the second knob and the link button all at once. Starting from
        // it shows that every case sets each of them again rather than keeping the last view's
        // state.
        shell.setInputOutputGainTitles(ViewMode::Right); // start from another state
        shell.setInputOutputGainTitles(c.view);
        for (auto* panel : { &shell.inputPanel, &shell.outputPanel })
        {
            SCOPED_TRACE(panel->getTitle());
            EXPECT_EQ(panel->gainKnob.title, c.title);
            EXPECT_EQ(panel->secondGainKnob.title, c.title);
            EXPECT_EQ(panel->showsSecondKnob(), c.second);
            EXPECT_EQ(panel->isLinkButtonVisible(), c.linkVisible);
            EXPECT_EQ(panel->linkButton.isVisible(), c.linkVisible);
            // The tooltip is the panel's title, a space, then the gain title in lower case; for
            // the Left view it ends in "gain l".
            EXPECT_EQ(panel->gainKnob.getTooltip(),
                      panel->getTitle() + " " + juce::String(c.title).toLowerCase());
        }
    }
}

// The single accent colour must reach the module panel, the gain knob and the link button of both
// side panels.
TEST(EffectEditorMasterSettersTest, TheInputOutputAccentReachesBothSidePanels)
{
    EffectEditorMaster shell;
    const juce::Colour accent { 0xff20c7d8 };
    shell.setInputOutputAccentColour(accent);
    for (const auto* panel : { &shell.inputPanel, &shell.outputPanel })
    {
        EXPECT_EQ(panel->modulePanel.accentColour, accent);
        EXPECT_EQ(panel->gainKnob.getAccentColour(), accent);
        EXPECT_EQ(panel->linkButton.accentColour, accent);
    }
}

// NaN and infinity fall back to 0.618, and finite values are clamped to 0.25..0.82. The chart
// height is round(785 x ratio): 0.618 gives 485.13, so 485; 0.25 gives 196.25, so 196; 0.82 gives
// 643.7, so 644.
TEST(EffectEditorMasterSettersTest, ChartAreaRatioIsSanitised)
{
    struct Case
    {
        const char* name;
        float ratio;
        float expected;
        int chartHeight; // of the default shell: round(785 x ratio)
    };
    const Case cases[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.618f, 485 },
        { "infinite", std::numeric_limits<float>::infinity(), 0.618f, 485 },
        { "0.1", 0.1f, 0.25f, 196 },
        { "0.9", 0.9f, 0.82f, 644 },
        { "0.5", 0.5f, 0.5f, 392 }, // 392.5 rounds to the even 392
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EffectEditorMaster::Config config;
        config.chartAreaRatio = c.ratio;
        // Built from a Config and changed by the setter, both paths must sanitise alike and give
        // the same chart height.
        EffectEditorMaster built(config);
        EXPECT_FLOAT_EQ(built.config.chartAreaRatio, c.expected);
        EXPECT_EQ(built.getChartSlotBounds().getHeight(), c.chartHeight);

        EffectEditorMaster set;
        // Going to 0.3 first makes the next call a real change even when the case sanitises back
        // to the default 0.618. Without it that call could skip the layout, and the height would
        // not be checked.
        set.setChartAreaRatio(0.3f);
        set.setChartAreaRatio(c.ratio);
        EXPECT_FLOAT_EQ(set.config.chartAreaRatio, c.expected);
        EXPECT_EQ(set.getChartSlotBounds().getHeight(), c.chartHeight);
    }
}

/// Whether the setter laid the shell out again: a content moved aside is back in its slot.
bool relaysOut(juce::Component& content, const std::function<void()>& set)
{
    // Moves the content to bounds no layout would pick, then runs the setter. If the content ends
    // up anywhere else, a layout has run.
    content.setBounds(1, 2, 3, 4);
    set();
    return content.getBounds() != R(1, 2, 3, 4);
}

// A default shell has ratio 0.618, the right bar hidden and the active band shown. Each
// "unchanged" setter repeats that value and must not relay out, while the "changed" one must.
TEST(EffectEditorMasterSettersTest, LayoutOptionsRelayOutOnlyWhenTheValueChanges)
{
    using Setter = std::function<void(EffectEditorMaster&)>;
    struct Case
    {
        const char* name;
        Setter unchanged;
        Setter changed;
    };
    const Case cases[] = {
        { "chart ratio", [](EffectEditorMaster& s) { s.setChartAreaRatio(0.618f); },
          [](EffectEditorMaster& s) { s.setChartAreaRatio(0.5f); } },
        { "chart ratio NaN is the default", [](EffectEditorMaster& s) { s.setChartAreaRatio(std::nanf("")); },
          [](EffectEditorMaster& s) { s.setChartAreaRatio(0.82f); } },
        { "right bar", [](EffectEditorMaster& s) { s.setRightBarVisible(false); },
          [](EffectEditorMaster& s) { s.setRightBarVisible(true); } },
        { "active band", [](EffectEditorMaster& s) { s.setActiveBandVisible(true); },
          [](EffectEditorMaster& s) { s.setActiveBandVisible(false); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EffectEditorMaster shell;
        juce::Component chart;
        // The chart content gives relaysOut something whose bounds the layout resets.
        shell.setChartContent(&chart);
        EXPECT_FALSE(relaysOut(chart, [&] { c.unchanged(shell); }));
        EXPECT_TRUE(relaysOut(chart, [&] { c.changed(shell); }));
    }
}

TEST(EffectEditorMasterSettersTest, TheActiveBandReachesTheReadoutAndTheSelector)
{
    EffectEditorMaster shell(bandedConfig());
    // Hiding the band must update the stored config, the global panel's readout and the selector's
    // band section together.
    shell.setActiveBandVisible(false);
    EXPECT_FALSE(shell.config.activeBandVisible);
    EXPECT_FALSE(shell.globalPanel.activeTargetReadout.isBandVisible());
    EXPECT_FALSE(shell.chartActiveBar.laneBandSelector.bandSectionVisible);
    shell.setActiveBandVisible(true);
    EXPECT_TRUE(shell.globalPanel.activeTargetReadout.isBandVisible());
    EXPECT_TRUE(shell.chartActiveBar.laneBandSelector.bandSectionVisible);
}

TEST(EffectEditorMasterSettersTest, TheRightBarComesAndGoes)
{
    EffectEditorMaster shell;
    shell.setRightBarVisible(true);
    EXPECT_TRUE(shell.config.rightBarVisible);
    // With the bar shown, it spans x 1402 to 1662, leaving the same 10-pixel right margin the
    // chart uses. Hiding the bar hides both panels it holds and widens the chart to 1672 - 2 x 10
    // = 1652.
    EXPECT_EQ(shell.getRightBarBounds(), R(1402, 78, 260, 795));
    EXPECT_TRUE(shell.globalPanel.isVisible());
    EXPECT_TRUE(shell.getInputOutputPanel().isVisible());
    shell.setRightBarVisible(false);
    EXPECT_TRUE(shell.getRightBarBounds().isEmpty());
    EXPECT_FALSE(shell.globalPanel.isVisible());
    EXPECT_FALSE(shell.getInputOutputPanel().isVisible());
    EXPECT_EQ(shell.getChartSlotBounds().getWidth(), 1652);
}

} // namespace
} // namespace tarvesh::ui_pro::effect_editor_master
