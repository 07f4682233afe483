#include "ui_pro/support/RepaintCounter.h"

namespace tarvesh::ui_pro::uitest
{
namespace
{

/// JUCE hands every repaint of a visible component to its image cache first.
class CountingCache : public juce::CachedComponentImage
{
public:
    CountingCache(juce::Component& owner, int& counter, juce::RectangleList<int>& requestedArea)
        : component(owner), requests(counter), area(requestedArea)
    {
    }

    void paint(juce::Graphics& g) override { component.paintEntireComponent(g, false); }

    bool invalidateAll() override
    {
        ++requests;
        area.add(component.getLocalBounds());
        return true;
    }

    bool invalidate(const juce::Rectangle<int>& requested) override
    {
        ++requests;
        area.add(requested);
        return true;
    }

    void releaseResources() override {}

private:
    juce::Component& component;
    int& requests;
    juce::RectangleList<int>& area;
};

} // namespace

RepaintCounter::RepaintCounter(juce::Component& componentToWatch)
    : component(componentToWatch), wasBufferedToImage(componentToWatch.getCachedComponentImage() != nullptr)
{
    component.setVisible(true);
    component.setCachedComponentImage(new CountingCache(component, requests, area));
    reset(); // attaching the cache asks for one repaint itself
}

RepaintCounter::~RepaintCounter()
{
    component.setCachedComponentImage(nullptr);
    if (wasBufferedToImage)
        component.setBufferedToImage(true);
}

} // namespace tarvesh::ui_pro::uitest
