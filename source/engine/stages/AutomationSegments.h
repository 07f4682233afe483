#pragma once

#include "dsp/smoothing/OnePoleSmoother.h"

#include <bit>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp::detail
{
/// True when a list of automation points fits a block of numSamples: a count of 0 or more, an
/// array whenever the count is above 0, and positions inside the block that strictly increase.
template <class Point> bool automationPointsUsable(const Point* points, int count, int numSamples) noexcept
{
    if (count < 0 || (count > 0 && points == nullptr))
        return false;
    int previous = -1;
    for (int i = 0; i < count; ++i)
    {
        const int position = points[i].position;
        if (position <= previous || position >= numSamples)
            return false;
        previous = position;
    }
    return true;
}

/// Walks a block of numSamples along usable automation points: onPoint(value) at each point, in
/// order, and runSpan(begin, end) for each stretch of samples before, between and after them.
template <class Point, class OnPoint, class RunSpan>
void forEachAutomationSpan(const Point* points, int count, int numSamples, OnPoint&& onPoint,
                           RunSpan&& runSpan)
{
    int begin = 0;
    for (int p = 0; p < count; ++p)
    {
        const int position = points[p].position;
        if (position > begin)
            runSpan(begin, position);
        onPoint(points[p].value);
        begin = position;
    }
    if (numSamples > begin)
        runSpan(begin, numSamples);
}

/// True when the smoother sits on its target and one more step keeps it there: every further
/// step then returns that same value, so a block may use it without stepping.
inline bool smootherAtRest(const smoothing::OnePoleSmoother& smoother) noexcept
{
    if (smoother.getCurrentValue() != smoother.getTarget())
        return false;
    // processSample's step, asked of the smoother rather than taken on a copy of it: from its
    // target it lands on the step's value (the target at once for a pole of 0).
    if (smoother.pole == 0.0f)
        return true;
    return smoother.stepFromCurrent() == smoother.getTarget();
}

/// smootherAtRest, and the step also returns the value's bits, so a block may hold that very
/// value. At rest the value equals the target, so only a zero's sign can tell them apart: from
/// -0 toward +0 the step gives +0, from +0 toward -0 it keeps +0 unless the pole is 0.
inline bool smootherHoldsItsBits(const smoothing::OnePoleSmoother& smoother) noexcept
{
    if (!smootherAtRest(smoother))
        return false;
    const std::uint32_t value = std::bit_cast<std::uint32_t>(smoother.getCurrentValue());
    return value == std::bit_cast<std::uint32_t>(smoother.getTarget()) || (value == 0u && smoother.pole != 0.0f);
}
} // namespace tarvesh::dunmeresaucebuscomp::detail
