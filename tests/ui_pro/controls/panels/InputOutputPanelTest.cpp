// The input/output panel: its children as built, the two sections and which knobs each shows for
// its linked and auto-gain flags, and that only a changed flag lays out again.
#include "ui_pro/controls/panels/InputOutputPanel.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvesh::ui_pro::controls
{
namespace
{

using R = juce::Rectangle<int>;

// Every section, link button and auto-gain button is expected to carry this accent colour.
const juce::Colour kAccent { 0xff3fa7ff };
const juce::Colour kSecond { 0xff20c7d8 };

TEST(InputOutputPanelTest, BuildsBothSectionsWithTheirControls)
{
    InputOutputPanel panel(kAccent, kSecond);
    // The constructor gives the panel its own 260 x 348 size, so no setSize call is needed before
    // layout is checked.
    EXPECT_EQ(panel.getBounds(), R(0, 0, 260, 348));
    EXPECT_EQ(panel.sectionFrame.contentPadding, 10);
    EXPECT_FALSE(panel.isInputLinked());
    EXPECT_FALSE(panel.isOutputLinked());
    EXPECT_FALSE(panel.isInputAutoGain());
    EXPECT_FALSE(panel.isOutputAutoGain());

    // References to one section's children, so the same checks run once for input and once for
    // output.
    struct Section
    {
        const char* name;
        const EffectInsetModulePanel& panel;
        const juce::Label& linkLabel;
        const KnobControl& knob1;
        const KnobControl& knob2;
        const LinkIconButton& link;
        const OnOffButton& autoGain;
    };
    const Section sections[] = {
        { "INPUT", panel.inputSection, panel.inputLinkLabel, panel.inputGainKnob1, panel.inputGainKnob2,
          panel.inputLinkButton, panel.inputAutoGainButton },
        { "OUTPUT", panel.outputSection, panel.outputLinkLabel, panel.outputGainKnob1, panel.outputGainKnob2,
          panel.outputLinkButton, panel.outputAutoGainButton },
    };
    for (const auto& s : sections)
    {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.panel.title, s.name);
        EXPECT_EQ(s.panel.accentColour, kAccent);
        EXPECT_EQ(s.panel.titleInset, 23);
        EXPECT_EQ(s.panel.titleHeight, 30);
        EXPECT_EQ(s.panel.contentPadding, 18);
        EXPECT_EQ(s.linkLabel.getText(), "LINK");
        EXPECT_EQ(s.linkLabel.findColour(juce::Label::textColourId), juce::Colour(0xfff2f4f6));
        EXPECT_FLOAT_EQ(s.linkLabel.getFont().getHeight(), 11.0f);
        EXPECT_TRUE(s.linkLabel.getFont().isBold());
        // Both gain knobs of a section share the title and the 60 px diameter cap.
        for (const auto* knob : { &s.knob1, &s.knob2 })
        {
            EXPECT_EQ(knob->title, "GAIN");
            EXPECT_EQ(knob->maxDiameterOverride, 60);
        }
        // Both buttons toggle on click, so their state comes from user clicks rather than from the
        // panel's setters.
        EXPECT_TRUE(s.link.getClickingTogglesState());
        EXPECT_EQ(s.link.accentColour, kAccent);
        EXPECT_TRUE(s.autoGain.getClickingTogglesState());
        EXPECT_EQ(s.autoGain.textOverride, "A");
        EXPECT_EQ(s.autoGain.fillStyle, OnOffButton::FillStyle::Plate);
        EXPECT_EQ(s.autoGain.accentColour, kAccent);
    }
}

// Each case builds a fresh panel, applies its flags, and compares knob visibility and bounds per
// section.
TEST(InputOutputPanelTest, LaysOutEachSectionForItsFlags)
{
    using Setter = std::function<void(InputOutputPanel&)>;
    struct Expected
    {
        bool knob1Visible;
        bool knob2Visible;
        R knob1;
        R knob2;
    };
    struct Case
    {
        const char* name;
        Setter set;
        Expected input;
        // Output bounds are the input bounds moved down by dy, as applied in the row loop below.
        Expected output; // the output section repeats the input's layout 169 px lower
    };
    // Unlinked, the knobs sit at x 24 and x 132, each 104 wide. Linked, knob1 is 90 wide at x 85,
    // so its centre of 130 matches the centre of the span from 24 to 236. The hidden knob2 keeps
    // its two-knob bounds. Auto gain hides both knobs, but knob1 keeps the bounds chosen by the
    // linked flag.
    const Expected twoKnobs { true, true, { 24, 59, 104, 100 }, { 132, 59, 104, 100 } };
    const Expected oneKnob { true, false, { 85, 59, 90, 100 }, { 132, 59, 104, 100 } };
    const Expected noKnobUnlinked { false, false, { 24, 59, 104, 100 }, { 132, 59, 104, 100 } };
    const Expected noKnobLinked { false, false, { 85, 59, 90, 100 }, { 132, 59, 104, 100 } };
    const Case cases[] = {
        { "as built", [](InputOutputPanel&) {}, twoKnobs, twoKnobs },
        { "input linked", [](InputOutputPanel& p) { p.setInputLinked(true); }, oneKnob, twoKnobs },
        { "output linked", [](InputOutputPanel& p) { p.setOutputLinked(true); }, twoKnobs, oneKnob },
        { "both linked", [](InputOutputPanel& p) { p.setLinked(true); }, oneKnob, oneKnob },
        { "input auto gain", [](InputOutputPanel& p) { p.setInputAutoGain(true); }, noKnobUnlinked,
          twoKnobs },
        { "output auto gain, linked",
          [](InputOutputPanel& p)
          {
              // Both sections are linked first, so only the output section goes to the no-knob
              // layout.
              p.setLinked(true);
              p.setOutputAutoGain(true);
          },
          oneKnob, noKnobLinked },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        InputOutputPanel panel(kAccent, kSecond);
        c.set(panel);
        // Section bounds do not depend on the flags. With 10 px padding and 159 px per section,
        // output starts at 10 + 159 + 10 = 179, which gives the dy of 169.
        EXPECT_EQ(panel.inputSection.getBounds(), R(10, 10, 240, 159));
        EXPECT_EQ(panel.outputSection.getBounds(), R(10, 179, 240, 159));

        struct Row
        {
            const char* name;
            const Expected& expected;
            const KnobControl& knob1;
            const KnobControl& knob2;
            const LinkIconButton& link;
            const OnOffButton& autoGain;
            const juce::Label& label;
            int dy;
        };
        const Row rows[] = {
            { "input", c.input, panel.inputGainKnob1, panel.inputGainKnob2, panel.inputLinkButton,
              panel.inputAutoGainButton, panel.inputLinkLabel, 0 },
            { "output", c.output, panel.outputGainKnob1, panel.outputGainKnob2, panel.outputLinkButton,
              panel.outputAutoGainButton, panel.outputLinkLabel, 169 },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(row.knob1.isVisible(), row.expected.knob1Visible);
            EXPECT_EQ(row.knob2.isVisible(), row.expected.knob2Visible);
            EXPECT_EQ(row.knob1.getBounds(), row.expected.knob1.translated(0, row.dy));
            EXPECT_EQ(row.knob2.getBounds(), row.expected.knob2.translated(0, row.dy));
            EXPECT_TRUE(row.link.isVisible());
            EXPECT_TRUE(row.autoGain.isVisible());
            // The auto-gain and link buttons keep the same header row at y 19 in every case.
            EXPECT_EQ(row.autoGain.getBounds(), R(169, 19 + row.dy, 58, 22));
            EXPECT_EQ(row.link.getBounds(), R(129, 19 + row.dy, 34, 22));
            // The LINK label exists but is hidden with empty bounds in every case.
            EXPECT_FALSE(row.label.isVisible());
            EXPECT_TRUE(row.label.getBounds().isEmpty());
        }
    }
}

TEST(InputOutputPanelTest, OnlyAChangedFlagLaysOutAgain)
{
    using Setter = std::function<void(InputOutputPanel&, bool)>;
    struct Case
    {
        const char* name;
        Setter set;
        // A pointer to member lets each case name which knob should move once its flag changes.
        KnobControl InputOutputPanel::*moved;
    };
    const Case cases[] = {
        { "input linked", &InputOutputPanel::setInputLinked, &InputOutputPanel::inputGainKnob1 },
        { "output linked", &InputOutputPanel::setOutputLinked, &InputOutputPanel::outputGainKnob1 },
        { "both linked", &InputOutputPanel::setLinked, &InputOutputPanel::outputGainKnob1 },
        { "input auto gain", &InputOutputPanel::setInputAutoGain, &InputOutputPanel::inputGainKnob1 },
        { "output auto gain", &InputOutputPanel::setOutputAutoGain, &InputOutputPanel::outputGainKnob1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        InputOutputPanel panel(kAccent, kSecond);
        auto& knob = panel.*c.moved;
        // Hand-set bounds act as a marker that only a new layout would overwrite.
        knob.setBounds(1, 2, 3, 4);
        c.set(panel, false); // the flag already holds false
        EXPECT_EQ(knob.getBounds(), R(1, 2, 3, 4));
        c.set(panel, true);
        // setLinked is checked through the output knob, which it re-lays out as well as the input
        // knob.
        EXPECT_NE(knob.getBounds(), R(1, 2, 3, 4));
    }
}

TEST(InputOutputPanelTest, ButtonStatesAreTheirOwn)
{
    // The flag setters change the layout but leave the buttons' toggle states false.
    InputOutputPanel panel(kAccent, kSecond);
    panel.setLinked(true);
    panel.setInputAutoGain(true);
    EXPECT_FALSE(panel.inputLinkButton.getToggleState());
    EXPECT_FALSE(panel.inputAutoGainButton.getToggleState());
}

TEST(InputOutputPanelTest, SmallPanelsGiveEmptySectionsAndKnobs)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        R input;
        R output;
        int unlinkedKnobWidth;
    };
    // Too short a panel leaves both sections 0 high at y 10. Section widths 240, 34 and 33 give
    // unlinked knob widths 104, 1 and 0.
    const Case cases[] = {
        { "20 high", 260, 20, { 10, 10, 240, 0 }, { 10, 10, 240, 0 }, 104 },
        { "10 high", 260, 10, { 10, 10, 240, 0 }, { 10, 10, 240, 0 }, 104 },
        { "sections 33 wide", 53, 348, { 10, 10, 33, 159 }, { 10, 179, 33, 159 }, 0 },
        { "sections 34 wide", 54, 348, { 10, 10, 34, 159 }, { 10, 179, 34, 159 }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        InputOutputPanel panel(kAccent, kSecond);
        panel.setSize(c.width, c.height);
        EXPECT_EQ(panel.inputSection.getBounds(), c.input);
        EXPECT_EQ(panel.outputSection.getBounds(), c.output);
        EXPECT_EQ(panel.inputGainKnob1.getWidth(), c.unlinkedKnobWidth);
        EXPECT_EQ(panel.outputGainKnob2.getWidth(), c.unlinkedKnobWidth);
        // Even when the space runs out, the knob height does not go below zero.
        EXPECT_GE(panel.inputGainKnob1.getHeight(), 0);
    }
}

TEST(InputOutputPanelTest, Gallery)
{
    InputOutputPanel panel(kAccent, kSecond);
    // One image is taken as built and one after linking the input and setting auto gain on the
    // output.
    EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(panel, 1.0f), "InputOutputPanel", "unlinked"));
    panel.setInputLinked(true);
    panel.setOutputAutoGain(true);
    EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(panel, 1.0f), "InputOutputPanel",
                                          "input-linked-output-auto"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
