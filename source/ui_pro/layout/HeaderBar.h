#pragma once

#include "ui_pro/layout/ComponentSlotHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarvesh::ui_pro::layout
{

/// The strip across the top of the editor: background, the maker's logo, the brand word with an
/// optional context label, and the product title with its subtitle; it hosts the header controls
/// its owner places at design-canvas rectangles. Every text arrives through a setter; it reports
/// nothing. Slots at or right of the right-hand group's edge follow the right edge of a header
/// wider than the canvas. Message thread only.
class HeaderBar : public ComponentSlotHost
{
public:
    /// Brand "TARVESH", no context label, title "Tarvesh", no subtitle, preset "Default"; parses
    /// the logo once.
    HeaderBar();
    ~HeaderBar() override;

    /// Stores the brand name as given (drawn upper-cased); repaints.
    void setBrandName(juce::String newBrandName);
    /// Stores the label drawn after the brand ("| label"); empty hides it. Repaints.
    void setBrandContextLabel(juce::String newLabel);
    /// Stores the title (drawn as given); lays out; repaints.
    void setProductTitle(juce::String newTitle);
    /// Stores the subtitle (drawn upper-cased); repaints.
    void setProductSubtitle(juce::String newSubtitle);
    /// Stores the preset name, which the header keeps for its owner but does not draw; repaints.
    void setPresetName(juce::String newPresetName);

    const juce::String& getBrandName() const { return brandName; }
    const juce::String& getBrandContextLabel() const { return brandContextLabel; }
    const juce::String& getProductTitle() const { return productTitle; }
    const juce::String& getProductSubtitle() const { return productSubtitle; }
    const juce::String& getPresetName() const { return presetName; }
    /// The parsed logo; null when its document did not parse.
    const juce::Drawable* getLogo() const { return logo.get(); }

    /// The local bounds less the header insets of the style sheet (30 px left and right, 12 px
    /// top and bottom), sizes at least 0.
    juce::Rectangle<int> getContentBounds() const;
    /// Where the logo is fitted: (29, (height - 30) / 2, 30, 30).
    juce::Rectangle<int> getLogoBounds() const;
    /// The title row of the centred 520 px column: (tx, 8, 520, 32), tx = (width - 520) / 2.
    juce::Rectangle<int> getTitleBounds() const;
    /// The subtitle row of the same column: (tx, 40, 520, 20).
    juce::Rectangle<int> getSubtitleBounds() const;
    /// Where the context label goes after a brand text of the given width (whole pixels) in a
    /// header of the given height: from x = width + 78 up to x = 768; empty when 12 px or less
    /// would remain.
    static juce::Rectangle<int> brandContextLabelArea(int brandTextWidth, int height);

    void paint(juce::Graphics& g) override;
    /// Places every slotted component at its stored bounds; slots at or right of the
    /// right-hand group's edge move right by the amount the header is wider than the canvas.
    void resized() override;

private:
    void paintBackground(juce::Graphics& g) const;
    void paintBrand(juce::Graphics& g) const;
    void paintTitleBlock(juce::Graphics& g) const;

    std::unique_ptr<juce::Drawable> logo;
    juce::String brandName { "TARVESH" };
    juce::String brandContextLabel;
    juce::String productTitle { "Tarvesh" };
    juce::String productSubtitle;
    juce::String presetName { "Default" };
};

} // namespace tarvesh::ui_pro::layout
