// The side input/output panel: its children as built, the layout with the knob lift, which knob
// shows for each combination of flags, and the setters' relayout and tooltips.
#include "ui_pro/effect_editor_master/EffectSideIoPanel.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvesh::ui_pro::effect_editor_master
{
namespace
{

using R = juce::Rectangle<int>;

// Accent passed to every panel built here and read back unchanged from the module panel in the
// first test.
const juce::Colour kAccent { 0xfff67f2d };

/// The input panel at the size the shell gives it in the design canvas.
struct DesignPanel
{
    // The member panel is built before this body runs, so this size causes the first layout. 190 x
    // 265 is the "design panel" case below, and the other tests reuse its link button position of
    // 78, 54.
    DesignPanel() { panel.setSize(190, 265); }
    EffectSideIoPanel panel { "INPUT", kAccent };
};

// Pins the constructor's defaults: linked, auto button shown but off, no link button, no polarity
// row, knob lifted rather than top aligned, and the first knob as the one shown. The flag-setter
// test takes these same values as its initial states.
TEST(EffectSideIoPanelTest, BuildsItsChildrenLinkedWithTheAutoButtonShown)
{
    EffectSideIoPanel panel("OUTPUT", kAccent);
    EXPECT_EQ(panel.getTitle(), "OUTPUT");
    EXPECT_TRUE(panel.isLinked());
    EXPECT_FALSE(panel.isLinkButtonVisible());
    EXPECT_FALSE(panel.isAutoGain());
    EXPECT_TRUE(panel.isAutoGainButtonVisible());
    EXPECT_FALSE(panel.isPhaseToggleVisible());
    EXPECT_FALSE(panel.isKnobTopAligned());
    EXPECT_FALSE(panel.showsSecondKnob());

    EXPECT_EQ(panel.sectionFrame.contentPadding, 10);
    EXPECT_EQ(panel.modulePanel.title, "OUTPUT");
    EXPECT_EQ(panel.modulePanel.accentColour, kAccent);
    EXPECT_EQ(panel.modulePanel.titleInset, 23);
    EXPECT_EQ(panel.modulePanel.titleTopOffset, 5);
    EXPECT_EQ(panel.modulePanel.titleHeight, 30);
    EXPECT_FLOAT_EQ(panel.modulePanel.titleFontHeight, 12.0f);
    EXPECT_TRUE(panel.modulePanel.drawTitleDivider);
    EXPECT_EQ(panel.modulePanel.contentPadding, 18);

    // Both knobs start the same. The tooltip is the panel title followed by the knob title in
    // lower case, so "OUTPUT" and "GAIN" give "OUTPUT gain".
    for (auto* knob : { &panel.gainKnob, &panel.secondGainKnob })
    {
        EXPECT_EQ(knob->title, "GAIN");
        EXPECT_EQ(knob->maxDiameterOverride, 90);
        EXPECT_EQ(knob->accentRole, style::AccentColorRole::Primary);
        EXPECT_EQ(knob->getTooltip(), "OUTPUT gain");
    }

    EXPECT_TRUE(panel.linkButton.getClickingTogglesState());
    EXPECT_TRUE(panel.linkButton.getToggleState());
    EXPECT_EQ(panel.linkButton.getTooltip(), "Link output gain lanes");
    EXPECT_TRUE(panel.autoButton.getClickingTogglesState());
    EXPECT_FALSE(panel.autoButton.getToggleState());
    EXPECT_EQ(panel.autoButton.textOverride, "AUTO");
    EXPECT_EQ(panel.autoButton.fillStyle, controls::OnOffButton::FillStyle::Plate);
    EXPECT_EQ(panel.autoButton.getTooltip(), "Automatic output gain");
    EXPECT_TRUE(panel.phaseButton.getClickingTogglesState());
    EXPECT_FALSE(panel.phaseButton.getToggleState());
    EXPECT_EQ(panel.phaseButton.getTooltip(), "Invert output polarity");

    // The polarity label and button exist from the start but stay hidden until
    // setPhaseToggleVisible(true).
    EXPECT_EQ(panel.phaseLabel.getText(), "PHASE");
    EXPECT_EQ(panel.phaseLabel.findColour(juce::Label::textColourId), juce::Colour(0xfff2f4f6));
    EXPECT_FLOAT_EQ(panel.phaseLabel.getFont().getHeight(), 16.5f);
    EXPECT_FALSE(panel.phaseLabel.isVisible());
    EXPECT_FALSE(panel.phaseButton.isVisible());
    EXPECT_TRUE(panel.gainKnob.isVisible());
}

// At width 190 the frame's padding of 10 puts the module panel at 10, 10, 170 x (height - 20), and
// its title ends at 10 + 5 + 30 = 45. The unlifted knob top is 45 + 24 = 69. The lift is half the
// room left under 69 down to the module bottom (height - 10) after the block, minus 10, and it
// never goes negative.
TEST(EffectSideIoPanelTest, LaysOutTheDesignPanelWithTheKnobLift)
{
    struct Case
    {
        const char* name;
        int height;
        std::function<void(EffectSideIoPanel&)> set;
        // Expected bounds for both knobs, since the two share one slot.
        R knobs;
        // An empty rectangle means the polarity row must be hidden, and its bounds are then not
        // checked.
        R phaseLabel;
        R phaseButton;
    };
    // At height 365 the module bottom is 355, so (355 - 69 - 186) / 2 - 10 = 40 and the knobs sit
    // at 109. The label is 142 below the knob top (130 + 12) at 251, and the button is 20 below
    // the label at 271. At height 150 the lift (140 - 69 - 130) / 2 - 10 is negative, so it is
    // held at 0.
    const Case cases[] = {
        // Knob top 69 lifted by (245 + 10 - 69 - 130) / 2 - 10 = 18.
        { "design panel", 265, [](EffectSideIoPanel&) {}, { 36, 87, 118, 130 }, {}, {} },
        { "top aligned",
          265,
          [](EffectSideIoPanel& p) { p.setKnobTopAligned(true); },
          { 36, 69, 118, 130 },
          {},
          {} },
        // With the polarity row the block is 186 high: (255 - 69 - 186) / 2 = 0, never above 69.
        { "polarity row",
          265,
          [](EffectSideIoPanel& p) { p.setPhaseToggleVisible(true); },
          { 36, 69, 118, 130 },
          { 36, 211, 118, 16 },
          { 68, 231, 54, 24 } },
        { "taller with polarity row",
          365,
          [](EffectSideIoPanel& p) { p.setPhaseToggleVisible(true); },
          { 36, 109, 118, 130 },
          { 36, 251, 118, 16 },
          { 68, 271, 54, 24 } },
        // Too short for the block: the knobs stay at title bottom + 24.
        { "too short", 150, [](EffectSideIoPanel&) {}, { 36, 69, 118, 130 }, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EffectSideIoPanel panel("INPUT", kAccent);
        // Flags are set before setSize so that the layout from the resize already sees them.
        c.set(panel);
        panel.setSize(190, c.height);
        EXPECT_EQ(panel.sectionFrame.getBounds(), R(0, 0, 190, c.height));
        EXPECT_EQ(panel.modulePanel.getBounds(), R(10, 10, 170, c.height - 20));
        // The auto and link buttons keep fixed places whatever the height or flags. The link
        // button is centred in the width: (190 - 34) / 2 = 78.
        EXPECT_EQ(panel.autoButton.getBounds(), R(105, 19, 52, 22));
        EXPECT_EQ(panel.linkButton.getBounds(), R(78, 54, 34, 22));
        EXPECT_EQ(panel.gainKnob.getBounds(), c.knobs);
        EXPECT_EQ(panel.secondGainKnob.getBounds(), c.knobs);
        if (! c.phaseLabel.isEmpty())
        {
            EXPECT_EQ(panel.phaseLabel.getBounds(), c.phaseLabel);
            EXPECT_EQ(panel.phaseButton.getBounds(), c.phaseButton);
        }
        // The label and button are shown together, and only when the case expects a polarity row.
        EXPECT_EQ(panel.phaseLabel.isVisible(), ! c.phaseLabel.isEmpty());
        EXPECT_EQ(panel.phaseButton.isVisible(), ! c.phaseLabel.isEmpty());
    }
}

// The auto gain flag hides both knobs only while its button is visible. Otherwise the second knob
// shows only when unlinked with the second-lane flag set, and the first knob shows in every other
// case.
TEST(EffectSideIoPanelTest, ShowsAtMostOneKnobForTheFlags)
{
    struct Case
    {
        const char* name;
        bool linked;
        bool second;
        bool autoGain;
        bool autoButtonVisible;
        bool firstVisible;
        bool secondVisible;
    };
    const Case cases[] = {
        { "linked", true, false, false, true, true, false },
        { "linked, second flag ignored", true, true, false, true, true, false },
        { "unlinked, first lane", false, false, false, true, true, false },
        { "unlinked, second lane", false, true, false, true, false, true },
        { "auto gain with its button: no knob", true, false, true, true, false, false },
        { "auto gain, second lane: no knob", false, true, true, true, false, false },
        { "auto gain without its button keeps the knob", true, false, true, false, true, false },
        { "auto gain without button, second lane", false, true, true, false, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DesignPanel f;
        f.panel.setAutoGainButtonVisible(c.autoButtonVisible);
        f.panel.setLinked(c.linked);
        f.panel.setGainTitle("GAIN", c.second);
        f.panel.setAutoGain(c.autoGain);
        EXPECT_EQ(f.panel.gainKnob.isVisible(), c.firstVisible);
        EXPECT_EQ(f.panel.secondGainKnob.isVisible(), c.secondVisible);
        EXPECT_EQ(f.panel.autoButton.isVisible(), c.autoButtonVisible);
        // setLinked and setAutoGain also carry their flags onto the toggle states of the link and
        // auto buttons.
        EXPECT_EQ(f.panel.linkButton.getToggleState(), c.linked);
        EXPECT_EQ(f.panel.autoButton.getToggleState(), c.autoGain);
    }
}

// Each case first sets a flag to its constructor default, then to the opposite value. The link
// button is moved to 1, 2, 3, 4 as a marker, and any relayout puts it back at 78, 54. So the first
// call, which changes nothing, must leave the marker, and the second must clear it.
TEST(EffectSideIoPanelTest, FlagSettersRelayOutOnlyOnChangeAndFireNothing)
{
    using Setter = std::function<void(EffectSideIoPanel&, bool)>;
    struct Case
    {
        const char* name;
        Setter set;
        bool initial;
    };
    const Case cases[] = {
        { "linked", &EffectSideIoPanel::setLinked, true },
        { "link button", &EffectSideIoPanel::setLinkButtonVisible, false },
        { "auto gain", &EffectSideIoPanel::setAutoGain, false },
        { "auto button", &EffectSideIoPanel::setAutoGainButtonVisible, true },
        { "phase row", &EffectSideIoPanel::setPhaseToggleVisible, false },
        { "top aligned", &EffectSideIoPanel::setKnobTopAligned, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DesignPanel f;
        int clicks = 0;
        // Both buttons count clicks, so a setter that fired onClick while changing a toggle state
        // would show as a nonzero count.
        f.panel.linkButton.onClick = [&clicks] { ++clicks; };
        f.panel.autoButton.onClick = [&clicks] { ++clicks; };
        f.panel.linkButton.setBounds(1, 2, 3, 4);
        c.set(f.panel, c.initial);
        EXPECT_EQ(f.panel.linkButton.getBounds(), R(1, 2, 3, 4));
        c.set(f.panel, ! c.initial);
        EXPECT_EQ(f.panel.linkButton.getBounds(), R(78, 54, 34, 22));
        EXPECT_EQ(clicks, 0);
    }
}

TEST(EffectSideIoPanelTest, GainTitleAlwaysRelaysOutAndRewritesTheTooltips)
{
    DesignPanel f;
    f.panel.setLinked(false);
    // Unlinked with the second-lane flag set, so the second knob is the one shown.
    f.panel.setGainTitle("GAIN R", true);
    EXPECT_TRUE(f.panel.secondGainKnob.isVisible());

    f.panel.linkButton.setBounds(1, 2, 3, 4);
    f.panel.gainKnob.setTooltip("stale");
    // Unlike the flag setters, setGainTitle lays out again even when the title is the same.
    f.panel.setGainTitle("GAIN R", false); // same title: still laid out, tooltips rewritten, flag replaced
    EXPECT_EQ(f.panel.linkButton.getBounds(), R(78, 54, 34, 22));
    EXPECT_FALSE(f.panel.showsSecondKnob());
    EXPECT_TRUE(f.panel.gainKnob.isVisible());
    EXPECT_FALSE(f.panel.secondGainKnob.isVisible());
    for (auto* knob : { &f.panel.gainKnob, &f.panel.secondGainKnob })
    {
        EXPECT_EQ(knob->title, "GAIN R");
        // Tooltips are rebuilt from the panel title and the new knob title in lower case, so
        // "INPUT" and "GAIN R" give "INPUT gain r", replacing "stale".
        EXPECT_EQ(knob->getTooltip(), "INPUT gain r");
    }
}

TEST(EffectSideIoPanelTest, AccentColourReachesTheModuleKnobsAndButtons)
{
    DesignPanel f;
    const juce::Colour accent { 0xff20c7d8 };
    // One call pushes the colour to the module panel, both knobs and all three buttons.
    f.panel.setAccentColour(accent);
    EXPECT_EQ(f.panel.modulePanel.accentColour, accent);
    EXPECT_EQ(f.panel.gainKnob.getAccentColour(), accent);
    EXPECT_EQ(f.panel.secondGainKnob.getAccentColour(), accent);
    EXPECT_EQ(f.panel.linkButton.accentColour, accent);
    EXPECT_EQ(f.panel.autoButton.accentColour, accent);
    EXPECT_EQ(f.panel.phaseButton.accentColour, accent);
}

TEST(EffectSideIoPanelTest, Gallery)
{
    DesignPanel f;
    f.panel.setLinkButtonVisible(true);
    // Renders the panel on the dark backdrop at scale 1 and writes it as a gallery image. The
    // write must report success.
    EXPECT_TRUE(uitest::writeGalleryImage(controls::renderOnDarkBackdrop(f.panel, 1.0f), "EffectSideIoPanel",
                                          "input-190x265-link"));
    // The row is turned on before the resize, so the layout from setSize covers both changes. The
    // taller 320 height leaves room to lift the block with the row included.
    f.panel.setPhaseToggleVisible(true);
    f.panel.setSize(190, 320);
    EXPECT_TRUE(uitest::writeGalleryImage(controls::renderOnDarkBackdrop(f.panel, 1.0f), "EffectSideIoPanel",
                                          "input-190x320-phase"));
}

} // namespace
} // namespace tarvesh::ui_pro::effect_editor_master
