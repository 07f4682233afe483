#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// An inset module frame with a bold accent title and an optional divider under it. It takes no
/// mouse clicks (a derived panel may turn that on); derived panels read the stored accent for
/// their own drawing. Message thread.
class EffectInsetModulePanel : public juce::Component
{
public:
    /// Empty title, accent 0xfff67f2d.
    EffectInsetModulePanel();
    /// The given title and accent; every other setting at its default.
    EffectInsetModulePanel(juce::String initialTitle, juce::Colour initialAccent);
    ~EffectInsetModulePanel() override = default;

    /// Stores the title; repaints only when it changed.
    void setTitle(juce::String newTitle);
    /// Stores the title and divider accent; repaints only when it changed.
    void setAccentColour(juce::Colour newAccent);
    /// Whether a divider is drawn under the title; repaints only on change.
    void setDrawTitleDivider(bool shouldDraw);
    /// Whether the frame is drawn; repaints only on change.
    void setDrawPanelBody(bool shouldDraw);
    /// Title distance from the left and right edges in pixels (negative gives 0); repaints.
    void setTitleInset(int newInset);
    /// Title distance from the top edge in pixels (negative gives 0); repaints.
    void setTitleTopOffset(int newOffset);
    /// Height of the title row in pixels (negative gives 0); repaints.
    void setTitleHeight(int newHeight);
    /// Title font height before the platform font scale; 1 or less and non-finite values give 1.
    /// Repaints.
    void setTitleFontHeight(float newHeight);
    /// Padding around the content in pixels (negative gives 0), then lays out and repaints.
    void setContentPadding(int newPadding);

    /// Where the title goes, in local coordinates: (titleInset, titleTopOffset), as wide as the
    /// panel less both insets and as high as titleHeight allows below the offset (never below 0).
    juce::Rectangle<int> getTitleBounds() const;

    /// The local bounds reduced by the content padding on every side, sizes never below 0.
    juce::Rectangle<int> getContentBounds() const;

    /// The frame (corner radius 8) when the body is on, then the title when there is one.
    void paint(juce::Graphics& g) override;

    juce::String title;
    juce::Colour accentColour { 0xfff67f2d };
    bool drawPanelBody = true;
    bool drawTitleDivider = true;
    int titleInset = 23;
    int titleTopOffset = 5;
    int titleHeight = 30;
    float titleFontHeight = 12.0f; ///< multiplied by the platform font scale when drawn (18 px)
    int contentPadding = 18;
};

} // namespace tarvesh::ui_pro::controls
