#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::primitives
{

/// Excludes from the clip what `component` paints opaquely within `limit`, as JUCE does for a
/// component's own children: an opaque component counts whole, any other by its children, a
/// transformed one not at all. `parentOrigin` is where the component's parent's origin lies in
/// the clip's coordinates. Message thread.
void excludeOpaqueParts(juce::Component& component, juce::Graphics& g, juce::Point<int> parentOrigin,
                        juce::Rectangle<int> limit);

/// Keeps a component's picture in an image, as JUCE's setBufferedToImage does, and draws from the
/// image only what the opaque components painted after it leave uncovered. JUCE leaves out of a
/// component's painting its own opaque children and the opaque siblings painted after it, but
/// not the opaque children of those siblings: a background panel under a chart whose plotting
/// area is an opaque layer would draw its image under every repaint of that area, at the cost of
/// resampling it to the window's scale. Install it with setCachedComponentImage. Message thread.
class UncoveredImageCache : public juce::CachedComponentImage
{
public:
    explicit UncoveredImageCache(juce::Component& owner);

    void paint(juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate(const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    /// Takes the opaque areas of the components painted after the owner out of the clip.
    void excludeCoveredAreas(juce::Graphics& g) const;
    /// Brings the image up to date with the owner's picture at this scale.
    void renderInvalidParts(float scale);

    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;
};

} // namespace tarvesh::ui_pro::primitives
