#pragma once

#include <functional>

namespace tarvesh::ui_pro::uitest
{

/// Runs JUCE's message loop for about the given time: async callbacks, timers, repaints and
/// native window events are handled. Message thread.
void pumpMessages(int milliseconds = 20);

/// Runs the message loop until the condition holds or the time limit passes; returns whether the
/// condition held. The limit only guards against a hang; it is no timing check. Message thread.
bool pumpUntil(const std::function<bool()>& condition, int limitMilliseconds = 5000);

} // namespace tarvesh::ui_pro::uitest
