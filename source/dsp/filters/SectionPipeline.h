#pragma once

#include <algorithm>

namespace tarvesh::filters
{
/// Drives a chain of recursive stages as a pipeline over a block: at step j stage s works on
/// sample j - s, taking what stage s - 1 gave at the step before, so the stages of one step do
/// not wait on each other while each still performs its own operations on the same values in
/// the same order. Stateless; audio thread.
class SectionPipeline
{
public:
    /// True when stage `stage` holds a sample of an n-sample block at step j (only such a stage
    /// may run, so the others keep their state).
    static constexpr bool holdsSample(int j, int stage, int n) noexcept { return j - stage >= 0 && j - stage < n; }

    /// Runs the n + kStages - 1 steps of an n-sample block: edgeStep(j) for the first and last
    /// kStages - 1 steps (some stages idle, see holdsSample), steadySteps(from, to) once for the
    /// steps j in [from, to), in which every stage runs.
    template <int kStages, typename EdgeStep, typename SteadySteps>
    static void run(int n, EdgeStep&& edgeStep, SteadySteps&& steadySteps) noexcept
    {
        const int steps = n + kStages - 1;
        const int steadyFrom = std::min(kStages - 1, steps);
        const int steadyTo = std::max(steadyFrom, n);
        for (int j = 0; j < steadyFrom; ++j)
            edgeStep(j);
        steadySteps(steadyFrom, steadyTo);
        for (int j = steadyTo; j < steps; ++j)
            edgeStep(j);
    }
};
} // namespace tarvesh::filters
