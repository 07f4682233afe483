#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::bench
{
/// A console reporter that also collects each case's ns_per_frame counter and, after the run,
/// prints one line per load and path: ns per stereo frame at every block length (the median
/// over repetitions), the fixed cost per block and the ratio of the per-frame cost at 64 to that
/// at 512. The fixed cost is the intercept a of time(n) = a + b n, fitted by least squares as
/// ns_per_frame = b + a / n over every block length measured, so each length counts alike.
class FixedCostSummary final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override;

    /// Prints the table of everything reported so far.
    void printSummary(std::ostream& out) const;

private:
    struct Figures
    {
        std::vector<double> iterationNsPerFrame;
        double medianNsPerFrame = -1.0; ///< the median aggregate, when repetitions made one
    };

    /// [case name without the block length][block length]
    std::map<std::string, std::map<int, Figures>> cases;
};
} // namespace tarvesh::dunmeresaucebuscomp::bench
