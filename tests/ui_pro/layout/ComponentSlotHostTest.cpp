// The slot list shared by the header and footer bars: one entry per component, children added
// once, removals that leave the rest in order, and layouts only where the rules say.
#include "ui_pro/layout/ComponentSlotHost.h"

#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tarvesh::ui_pro::layout
{
namespace
{

/// A host that counts its layouts and lists the components of its entries.
struct CountingHost : ComponentSlotHost
{
    void resized() override { ++layouts; }

    std::vector<juce::Component*> slottedComponents() const
    {
        std::vector<juce::Component*> result;
        for (const auto& slot : getComponentSlots())
            result.push_back(slot.component.getComponent());
        return result;
    }

    int layouts = 0;
};

TEST(ComponentSlotHostTest, ASecondRegistrationMovesTheEntryInsteadOfAddingOne)
{
    CountingHost host;
    juce::Component a, b;
    host.setComponentSlot(a, { 10, 2, 30, 20 });
    host.setComponentSlot(b, { 50, 2, 30, 20 });
    host.setComponentSlot(a, { 90, 4, 12, 8 });

    EXPECT_EQ(host.getComponentSlotCount(), 2);
    EXPECT_EQ(host.slottedComponents(), std::vector<juce::Component*>({ &a, &b }));
    EXPECT_EQ(host.getComponentSlotBounds(a), juce::Rectangle<int>(90, 4, 12, 8));
    EXPECT_EQ(host.getComponentSlotBounds(b), juce::Rectangle<int>(50, 2, 30, 20));
    EXPECT_EQ(host.layouts, 3);
    EXPECT_EQ(host.getNumChildComponents(), 2);
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(a.getParentComponent(), &host);
}

TEST(ComponentSlotHostTest, AComponentIsAddedOnTopOnlyWhenItIsNotAChildYet)
{
    CountingHost host;
    juce::Component child, other;
    host.addChildComponent(child); // already a (hidden) child, below the next one
    host.addAndMakeVisible(other);

    host.setComponentSlot(child, { 0, 0, 5, 5 });
    EXPECT_EQ(host.getIndexOfChildComponent(&child), 0); // left where it was
    EXPECT_FALSE(child.isVisible());

    juce::Component elsewhere;
    juce::Component newcomer;
    elsewhere.addAndMakeVisible(newcomer);
    host.setComponentSlot(newcomer, { 0, 0, 5, 5 });
    EXPECT_EQ(newcomer.getParentComponent(), &host);
    EXPECT_EQ(host.getIndexOfChildComponent(&newcomer), 2);
}

TEST(ComponentSlotHostTest, ClearingRemovesTheEntryAndTheChildAndLaysOut)
{
    CountingHost host;
    juce::Component a, b, c;
    for (auto* component : { &a, &b, &c })
        host.setComponentSlot(*component, { 0, 0, 10, 10 });
    host.layouts = 0;

    host.clearComponentSlot(b);
    EXPECT_EQ(host.slottedComponents(), std::vector<juce::Component*>({ &a, &c }));
    EXPECT_EQ(b.getParentComponent(), nullptr);
    EXPECT_EQ(host.getComponentSlotBounds(b), juce::Rectangle<int>());
    EXPECT_EQ(host.layouts, 1);

    juce::Component stranger;
    host.addAndMakeVisible(stranger);
    host.clearComponentSlot(stranger); // never registered: nothing at all
    EXPECT_EQ(host.layouts, 1);
    EXPECT_EQ(stranger.getParentComponent(), &host);

    host.clearComponentSlots();
    EXPECT_EQ(host.getComponentSlotCount(), 0);
    EXPECT_EQ(host.getNumChildComponents(), 1); // only the stranger stays
    EXPECT_EQ(host.layouts, 2);
    host.clearComponentSlots(); // an empty list still lays out
    EXPECT_EQ(host.layouts, 3);
}

TEST(ComponentSlotHostTest, AComponentDeletedWhileRegisteredLeavesAnEmptyEntry)
{
    CountingHost host;
    juce::Component kept;
    auto gone = std::make_unique<juce::Component>();
    host.setComponentSlot(*gone, { 0, 0, 10, 10 });
    host.setComponentSlot(kept, { 20, 0, 10, 10 });
    gone.reset();

    EXPECT_EQ(host.getComponentSlotCount(), 2);
    EXPECT_EQ(host.slottedComponents(), std::vector<juce::Component*>({ nullptr, &kept }));
    host.clearComponentSlots();
    EXPECT_EQ(host.getComponentSlotCount(), 0);
    EXPECT_EQ(kept.getParentComponent(), nullptr);
}

} // namespace
} // namespace tarvesh::ui_pro::layout
