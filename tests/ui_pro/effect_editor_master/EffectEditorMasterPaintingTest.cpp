// What the shell paints itself (black around, the body's gradient and lines), the look of its
// empty-slot captions, and gallery pictures of the whole shell with its placeholders.
#include "ui_pro/effect_editor_master/EffectEditorMaster.h"

#include "ui_pro/effect_editor_master/ShellTestSupport.h"
#include "ui_pro/support/ClickThrough.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::effect_editor_master
{
namespace
{

/// Only what the shell paints itself, without its children.
juce::Image paintShellOnly(EffectEditorMaster& shell)
{
    // Calls the shell's own paint() straight into an image the size of the shell, so none of its
    // children are drawn. The header, footer, panels and placeholders are left out, and only the
    // shell's background and lines remain.
    return uitest::renderDrawing(shell.getWidth(), shell.getHeight(),
                                 [&shell](juce::Graphics& g) { shell.paint(g); });
}

// A default shell is 1672x951, so x 836 is its horizontal middle (1672 / 2). Every vertical sample
// is taken in that column, away from both side margins.
TEST(EffectEditorMasterPaintingTest, BlackAroundAndAGradientBodyBetweenTheLines)
{
    EffectEditorMaster shell;
    const auto image = paintShellOnly(shell);
    const auto black = juce::Colours::black;

    // With the children left out, the header and footer rows show only what paint() leaves there,
    // which must be plain black.
    EXPECT_EQ(uitest::pixelAt(image, 5, 30), black);    // under the header
    EXPECT_EQ(uitest::pixelAt(image, 5, 900), black);   // the footer's row and its margin
    EXPECT_EQ(uitest::pixelAt(image, 836, 945), black); // below the footer

    // The body (y 68..883) darkens from top to bottom.
    const auto top = uitest::pixelAt(image, 836, 75);
    // The samples at 75, 475 and 875 are about evenly spaced through the body, so the two strict
    // comparisons show a brightness that keeps falling from top to bottom.
    const auto middle = uitest::pixelAt(image, 836, 475);
    const auto bottom = uitest::pixelAt(image, 836, 875);
    // The body must be fully opaque at the top. The top sample must then match the given colour
    // within a tolerance of 3.
    EXPECT_EQ(top.getAlpha(), 255);
    EXPECT_GT(top.getPerceivedBrightness(), middle.getPerceivedBrightness());
    EXPECT_GT(middle.getPerceivedBrightness(), bottom.getPerceivedBrightness());
    EXPECT_TRUE(uitest::coloursMatch(top, juce::Colour(0xff161b21), 3)) << top;

    // Lines: the separator on the first row, a faint highlight under it, a dark line on the last.
    const auto first = uitest::pixelAt(image, 836, 68);
    const auto second = uitest::pixelAt(image, 836, 69);
    const auto last = uitest::pixelAt(image, 836, 882);
    EXPECT_TRUE(uitest::coloursMatch(first, juce::Colour(0xff282f39), 4)) << first;
    EXPECT_GT(second.getPerceivedBrightness(), uitest::pixelAt(image, 836, 70).getPerceivedBrightness());
    EXPECT_LT(last.getPerceivedBrightness(), uitest::pixelAt(image, 836, 881).getPerceivedBrightness());
}

// At a height of 80 there is no body, so even (200, 68), which is the body's first row in a
// default shell, stays black. The corners (0, 0) and (399, 79) are checked too.
TEST(EffectEditorMasterPaintingTest, AShellWithoutBodyIsAllBlack)
{
    EffectEditorMaster shell;
    shell.setSize(400, 80);
    const auto image = paintShellOnly(shell);
    for (const auto point : { juce::Point<int>(0, 0), juce::Point<int>(200, 68), juce::Point<int>(399, 79) })
        EXPECT_EQ(uitest::pixelAt(image, point.x, point.y), juce::Colours::black);
}

// configurePlaceholder is static, so any label can be given the caption look. The label must end
// up centred, bold at 19.5, dimmed to alpha 0.34, with no border and passing clicks through to
// whatever lies beneath.
TEST(EffectEditorMasterPaintingTest, EmptySlotCaptionsShareOneLook)
{
    juce::Label label;
    EffectEditorMaster::configurePlaceholder(label, "CONTROL SLOT");
    EXPECT_EQ(label.getText(), "CONTROL SLOT");
    EXPECT_EQ(label.getJustificationType(), juce::Justification(juce::Justification::centred));
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(0xffaab2ba).withAlpha(0.34f));
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 19.5f);
    EXPECT_TRUE(label.getFont().isBold());
    EXPECT_TRUE(label.getBorderSize().isEmpty());
    EXPECT_TRUE(uitest::takesNoClicks(label));

    // The shell's own controls placeholder must carry the same caption text as a label configured
    // by hand.
    EffectEditorMaster shell;
    EXPECT_EQ(shell.getControlsPlaceholderLabel().getText(), "CONTROL SLOT");
}

// Builds banded shells at two widths and in two views, sets them to fixed states, then renders
// each one with its children and writes it to the gallery under the case's name.
TEST(EffectEditorMasterPaintingTest, GalleryOfTheWholeShell)
{
    using ViewMode = controls::LaneBandSelectorControl::ViewMode;
    struct Case
    {
        const char* state;
        int width;
        ViewMode view;
    };
    const Case cases[] = {
        { "banded-1672x951-stereo", 1672, ViewMode::Stereo },
        { "banded-1672x951-left-right", 1672, ViewMode::LeftRight },
        { "banded-1929x951-stereo", kWindowAspectShellWidth, ViewMode::Stereo },
        { "banded-1929x951-left-right", kWindowAspectShellWidth, ViewMode::LeftRight },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        EffectEditorMaster shell(bandedConfig());
        shell.setSize(c.width, 951);
        shell.setPresetName("Drum Bus Glue");
        shell.setInputOutputGainTitles(c.view);
        // The lane link, the link button and the channel-listen routing all follow the view:
        // Stereo is linked with Single routing, LeftRight is unlinked with LeftRight routing.
        const bool lanesLinked = c.view == ViewMode::Stereo;
        shell.setLinked(lanesLinked);
        shell.chartActiveBar.setLaneLinked(lanesLinked);
        shell.chartActiveBar.linkButton.setToggleState(lanesLinked, juce::dontSendNotification);
        shell.chartActiveBar.laneBandSelector.setViewMode(c.view);
        shell.chartActiveBar.channelListen.setRoutingMode(
            lanesLinked ? controls::ChannelListenControl::RoutingMode::Single
                        : controls::ChannelListenControl::RoutingMode::LeftRight);
        shell.setInputOutputAccentColour(juce::Colour(0xfff67f2d));
        // The auto-gain buttons are hidden and the power, telemetry, oversampling and meter values
        // are fixed, so each picture comes out the same on every run.
        shell.inputPanel.setAutoGainButtonVisible(false);
        shell.outputPanel.setAutoGainButtonVisible(false);
        shell.powerButton.setToggleState(true, juce::dontSendNotification);
        shell.setFooterTelemetry(48000.0, 0.0, 0.0f);
        shell.setFooterFixedOversamplingRate(1);
        shell.setFooterMeterPeaks(0.5f, 0.45f, 0.4f, 0.35f);

        // Unlike paintShellOnly, this draws the children as well. The width check shows that
        // setSize took effect before the render.
        const auto image = uitest::renderComponent(shell);
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_TRUE(uitest::writeGalleryImage(image, "EffectEditorMaster", c.state));
    }

    // Adds two more pictures at the default size: a plain shell, and one built with the right bar
    // shown.
    EffectEditorMaster plainShell;
    EXPECT_TRUE(uitest::writeGalleryPicture(plainShell, "EffectEditorMaster", "default-1672x951"));
    EffectEditorMaster::Config withBar;
    withBar.rightBarVisible = true;
    EffectEditorMaster barShell(withBar);
    EXPECT_TRUE(uitest::writeGalleryPicture(barShell, "EffectEditorMaster", "right-bar-1672x951"));
}

} // namespace
} // namespace tarvesh::ui_pro::effect_editor_master
