#include "plugin/processor/RawParameterChangeCounter.h"

namespace tarvesh::dunmeresaucebuscomp
{
void RawParameterChangeCounter::parameterChanged(const juce::String&, float)
{
    // An increment, not a store: with writers on two threads, a reader that loads the later
    // count must also see the earlier writer's value (the increments form one release sequence).
    changes.fetch_add(1, std::memory_order_release);
}
} // namespace tarvesh::dunmeresaucebuscomp
