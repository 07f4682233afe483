#include "ui_pro/primitives/UncoveredImageCache.h"

#include "ui_pro/primitives/SidePanel.h"
#include "ui_pro/support/ComponentRendering.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::primitives
{
namespace
{

/// A component that claims to be opaque but paints nothing: where it lies, whatever was drawn
/// before it shows through, so a picture tells whether anything beneath it was drawn.
struct OpaqueButEmpty : juce::Component
{
    OpaqueButEmpty() { setOpaque(true); }
    void paint(juce::Graphics&) override {}
};

/// Whether any of the area lies in the clip (Graphics::clipRegionIntersects looks only at the
/// clip's bounds).
bool clipReaches(juce::Graphics& g, juce::Rectangle<int> area)
{
    const juce::Graphics::ScopedSaveState saved(g);
    return g.reduceClipRegion(area);
}

TEST(UncoveredImageCache, OpaqueDescendantsOfLaterComponentsAreLeftOutOfTheClip)
{
    juce::Component container; // not opaque: it counts by its children
    container.setBounds(10, 10, 80, 80);
    container.setVisible(true);
    OpaqueButEmpty inner;
    inner.setBounds(10, 10, 20, 20); // (20, 20) to (40, 40) in the parent
    container.addAndMakeVisible(inner);
    OpaqueButEmpty turned; // a transformed component is never counted
    turned.setBounds(40, 40, 20, 20);
    turned.setTransform(juce::AffineTransform::scale(1.5f));
    container.addAndMakeVisible(turned);
    OpaqueButEmpty hidden;
    hidden.setBounds(40, 10, 20, 20);
    container.addChildComponent(hidden);

    juce::Image image(juce::Image::ARGB, 100, 100, true);
    juce::Graphics g(image);
    excludeOpaqueParts(container, g, {}, { 0, 0, 100, 100 });
    EXPECT_FALSE(clipReaches(g, { 20, 20, 20, 20 }));
    EXPECT_TRUE(clipReaches(g, { 50, 50, 20, 20 }));
    EXPECT_TRUE(clipReaches(g, { 50, 20, 20, 20 }));
    EXPECT_TRUE(clipReaches(g, { 0, 0, 10, 100 }));
}

TEST(UncoveredImageCache, APanelDrawsNothingUnderAnOpaqueComponentLaidOverItInsideAnother)
{
    juce::Component parent;
    parent.setSize(200, 200);
    SidePanel panel;
    panel.setBounds(0, 0, 200, 200);
    parent.addAndMakeVisible(panel);
    juce::Component content; // laid over the panel, as the editor's chart area is
    content.setBounds(50, 50, 100, 100);
    parent.addAndMakeVisible(content);
    OpaqueButEmpty covering;
    covering.setBounds(10, 10, 40, 40); // (60, 60) to (100, 100) in the parent
    content.addAndMakeVisible(covering);

    for (const float scale : { 1.0f, 0.74658f })
    {
        SCOPED_TRACE(scale);
        const auto picture = uitest::renderComponent(parent, scale);
        const auto at = [&](int x, int y) { return picture.getPixelAt(juce::roundToInt(static_cast<float>(x) * scale),
                                                                       juce::roundToInt(static_cast<float>(y) * scale)); };
        EXPECT_EQ(at(80, 80).getAlpha(), 0); // nothing beneath the opaque component was drawn
        EXPECT_GT(at(30, 30).getAlpha(), 0); // the panel elsewhere
        EXPECT_GT(at(120, 120).getAlpha(), 0); // and under the rest of the content
    }
}

} // namespace
} // namespace tarvesh::ui_pro::primitives
