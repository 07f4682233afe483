/*
 * Drives JUCE's message loop from tests: pumpMessages for a fixed time, and pumpUntil in 5 ms
 * slices until a condition holds.
 */
#include "ui_pro/support/MessageLoop.h"

#include <juce_events/juce_events.h>

namespace tarvesh::ui_pro::uitest
{

void pumpMessages(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

bool pumpUntil(const std::function<bool()>& condition, int limitMilliseconds)
{
    // Only the deadline is computed up front; a condition that already holds returns true without
    // pumping at all.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(limitMilliseconds);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        pumpMessages(5);
    }
    return true;
}

} // namespace tarvesh::ui_pro::uitest
