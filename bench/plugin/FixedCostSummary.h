#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::bench
{
/// A console reporter that also collects each case's ns_per_frame counter and, after the run,
/// prints one line per load and path: ns per stereo frame at every block length, the fixed cost
/// per block and the ratio of the per-frame cost at 64 to that at 512; one table from the
/// medians over the repetitions, and one from their minimums (the "min" statistic the cases
/// register), the least disturbed run on a machine that other work shares. The fixed cost is the
/// intercept a of time(n) = a + b n, fitted by least squares as ns_per_frame = b + a / n over
/// every block length measured, so each length counts alike.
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
        double minNsPerFrame = -1.0;    ///< the min aggregate, when repetitions made one
    };

    /// Prints one table: per case, the figure `pick` chooses at each block length.
    void printTable(std::ostream& out, const char* title, double (*pick)(const Figures&)) const;

    /// [case name without the block length][block length]
    std::map<std::string, std::map<int, Figures>> cases;
};
} // namespace tarvesh::dunmeresaucebuscomp::bench
