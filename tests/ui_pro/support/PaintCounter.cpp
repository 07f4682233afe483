#include "ui_pro/support/PaintCounter.h"

#include "ui_pro/primitives/UncoveredImageCache.h"

namespace tarvesh::ui_pro::uitest
{
namespace
{
/// How far a paint may reach past what was asked without counting as unasked: a repaint request
/// goes to the window and back through the components' scales, each way rounded out to whole
/// pixels.
constexpr int kAskedAreaMargin = 4;
} // namespace

/// JUCE hands every paint of a component with an image cache to that cache, and every repaint
/// request of it or its children; this one paints the component straight away, as JUCE does
/// without a cache, after telling whether JUCE will call the component's paint(): it does unless
/// its opaque children cover the whole clip.
class PaintCounter::CountingCache : public juce::CachedComponentImage
{
public:
    explicit CountingCache(PaintCounter& counterToFeed) : counter(counterToFeed) {}

    void paint(juce::Graphics& g) override
    {
        auto& owner = counter.component;
        ++counter.passCount;
        {
            const juce::Graphics::ScopedSaveState saved(g);
            for (const auto& area : counter.asked)
                g.excludeClipRegion(area.expanded(kAskedAreaMargin));
            if (! g.isClipEmpty())
                ++counter.unaskedPassCount;
        }
        counter.asked.clear();
        {
            const juce::Graphics::ScopedSaveState saved(g);
            const auto clip = g.getClipBounds();
            for (auto* child : owner.getChildren())
                primitives::excludeOpaqueParts(*child, g, {}, owner.getLocalBounds());
            if (! g.isClipEmpty())
            {
                ++counter.paintCount;
                counter.region.add(clip);
                if (! counter.watched.isEmpty() && g.reduceClipRegion(counter.watched))
                    ++counter.watchedPaintCount;
            }
        }
        owner.paintEntireComponent(g, false);
    }

    bool invalidateAll() override
    {
        counter.asked.add(counter.component.getLocalBounds());
        return true;
    }

    bool invalidate(const juce::Rectangle<int>& area) override
    {
        counter.asked.add(area);
        return true;
    }

    void releaseResources() override {}

private:
    PaintCounter& counter;
};

PaintCounter::PaintCounter(juce::Component& componentToWatch) : component(componentToWatch)
{
    jassert(component.getCachedComponentImage() == nullptr);
    component.setCachedComponentImage(new CountingCache(*this));
}

PaintCounter::~PaintCounter()
{
    component.setCachedComponentImage(nullptr);
}
} // namespace tarvesh::ui_pro::uitest
