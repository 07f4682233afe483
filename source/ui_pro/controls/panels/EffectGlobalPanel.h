#pragma once

#include "ui_pro/controls/inputs/KnobControl.h"
#include "ui_pro/controls/inputs/LinkIconButton.h"
#include "ui_pro/controls/inputs/OnOffButton.h"
#include "ui_pro/controls/panels/ActiveTargetReadout.h"
#include "ui_pro/controls/panels/EffectInsetModulePanel.h"
#include "ui_pro/controls/panels/EffectSectionPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// The shell's "GLOBAL" module: a framed panel with a large MIX knob on the left and, on the
/// right, a "LINK L/R" link toggle, an "M/S MODE" toggle and the active target readout; an "SC"
/// toggle sits in the title line. The knob and toggles are plain controls that the owner reads or
/// binds; the panel itself reports nothing. Message thread.
class EffectGlobalPanel : public juce::Component
{
public:
    /// Builds and adds the children. The accent colours the module frame and the three toggles;
    /// the second colour is accepted for symmetry with the other shell panels and not used.
    EffectGlobalPanel(juce::Colour accent, juce::Colour secondaryAccent);
    ~EffectGlobalPanel() override = default;

    /// The readout's view text (trimmed; "Stereo" when empty).
    void setActiveViewText(juce::String text);
    /// The readout's band text (trimmed; "Low Band" when empty).
    void setActiveBandText(juce::String text);
    /// Shows or hides the readout's band row, then lays out again (the readout's height and the
    /// right-hand stack depend on it).
    void setActiveBandVisible(bool shouldBeVisible);

    /// Where the inner separator goes: x, top and bottom in local pixels; empty (0, 0, 0, 0) when
    /// the panel is too small to draw one.
    juce::Rectangle<int> getSeparatorBounds() const;

    /// Frame, inset module, knob column and the right-hand stack (see the .cpp).
    void resized() override;
    /// The two-tone separator between the knob column and the right-hand stack.
    void paintOverChildren(juce::Graphics& g) override;

    EffectSectionPanel sectionFrame;
    EffectInsetModulePanel insetPanel;
    KnobControl mixKnob;
    juce::Label linkCaption;
    juce::Label midSideCaption;
    LinkIconButton linkButton;
    OnOffButton midSideButton;
    OnOffButton scButton;
    ActiveTargetReadout activeTargetReadout;

private:
    /// The inset panel's width and content height less what the title and margins take; the
    /// separator and the columns follow from them.
    struct ContentBlock
    {
        int top = 0;
        int width = 0;
        int height = 0;
        int split = 0; ///< width of the knob column
    };
    ContentBlock computeContentBlock() const;
};

} // namespace tarvesh::ui_pro::controls
