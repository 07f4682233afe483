#pragma once

#include "ui_pro/support/PaintCounter.h"

#include <functional>

// Measuring what a step paints on screen: the message loop runs until the window painted it, and
// a measurement is made again when the window system painted by itself during it.
namespace tarvesh::ui_pro::uitest
{
/// Runs the message loop until a paint of the window has reached the component of `holder` (since
/// its last reset), then on for `stretchMilliseconds`, in which a later paint would show too. JUCE
/// paints all it was asked to paint in one go, at the display's pace: once a paint reached a
/// component that holds what a step repainted, all the step asked for is painted. Whether that
/// paint came within the limit (which only guards against a hang). Message thread.
bool paintThrough(const PaintCounter& holder, int stretchMilliseconds = 150, int limitMilliseconds = 5000);

/// Runs `measure` (which resets the counters, makes a step, lets the window paint it and takes
/// down what it painted) again while the window system painted the window by itself during it, at
/// most `attempts` times in all. Now and then it repaints what nothing asked for: what the X
/// server exposed, or, on a busy machine, all of a window whose backing image JUCE dropped between
/// two paints and which it placed anew with a new one; and JUCE may take in the server's events
/// late. `cover` counts the paints of a child that holds all the window shows. Whether the last
/// measurement went without such a paint: a fault of the step shows in one. Message thread.
bool measureWithoutUnaskedPaints(const PaintCounter& cover, const std::function<void()>& measure, int attempts = 5);
} // namespace tarvesh::ui_pro::uitest
