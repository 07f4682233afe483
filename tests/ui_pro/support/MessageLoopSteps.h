#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's Linux loop step: runs what is ready; with true it returns false at once when nothing
// is. Declared here because JUCE keeps it internal; unlike runDispatchLoopUntil it needs no
// modal loops, so tests built like the shipped plug-in (and ThreadSanitizer trees) can pump.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace tarvesh::ui_pro::uitest
{
/// Runs what the message loop has ready, at most `maxSteps` messages; how many it ran. Message
/// thread.
inline int dispatchReadyMessages(int maxSteps = 64)
{
    int step = 0;
    while (step < maxSteps && juce::dispatchNextMessageOnSystemQueue(true))
        ++step;
    return step;
}

/// Runs what the message loop has ready until nothing is (what was posted so far has run), at
/// most `maxRounds` rounds of dispatchReadyMessages. Message thread.
inline void runReadyMessages(int maxRounds = 50)
{
    for (int round = 0; round < maxRounds && dispatchReadyMessages() > 0; ++round)
    {
    }
}

/// Runs the message loop for about `milliseconds`, sleeping a millisecond whenever nothing is
/// ready, as runDispatchLoopUntil does. Message thread.
inline void runMessageLoopSteps(int milliseconds)
{
    const auto end = juce::Time::currentTimeMillis() + milliseconds;
    while (juce::Time::currentTimeMillis() < end)
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}
} // namespace tarvesh::ui_pro::uitest
