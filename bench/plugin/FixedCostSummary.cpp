#include "plugin/FixedCostSummary.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tarvesh::dunmeresaucebuscomp::bench
{
namespace
{
constexpr int kShortBlock = 64;
constexpr int kLongBlock = 512;

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

/// Fixed cost per block in ns: least squares of y = b + a x with x = 1 / n, y = ns per frame.
double interceptNs(const std::map<int, double>& nsPerFrame)
{
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (const auto& [n, y] : nsPerFrame)
    {
        const double x = 1.0 / n;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const auto count = static_cast<double>(nsPerFrame.size());
    const double denominator = count * sxx - sx * sx;
    return denominator > 0.0 ? (count * sxy - sx * sy) / denominator : 0.0;
}
} // namespace

void FixedCostSummary::ReportRuns(const std::vector<Run>& reports)
{
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports)
    {
        const auto counter = run.counters.find("ns_per_frame");
        const std::string& args = run.run_name.args;
        if (counter == run.counters.end() || run.error_occurred || args.empty())
            continue;
        const double ns = counter->second.value * 1.0e9;
        Figures& figures = cases[run.run_name.function_name][std::stoi(args)];
        if (run.run_type == Run::RT_Iteration)
            figures.iterationNsPerFrame.push_back(ns);
        else if (run.aggregate_name == "median")
            figures.medianNsPerFrame = ns;
        else if (run.aggregate_name == "min")
            figures.minNsPerFrame = ns;
    }
}

void FixedCostSummary::printSummary(std::ostream& out) const
{
    printTable(out, "ns per stereo frame (median), fixed cost per block and the 64/512 ratio",
               [](const Figures& f) { return f.medianNsPerFrame >= 0.0 ? f.medianNsPerFrame : medianOf(f.iterationNsPerFrame); });
    bool anyMinimum = false;
    for (const auto& [name, byLength] : cases)
        for (const auto& [n, figures] : byLength)
            anyMinimum = anyMinimum || figures.minNsPerFrame >= 0.0;
    if (anyMinimum)
        printTable(out, "ns per stereo frame (best of the repetitions), fixed cost per block and the 64/512 ratio",
                   [](const Figures& f) { return f.minNsPerFrame; });
}

void FixedCostSummary::printTable(std::ostream& out, const char* title, double (*pick)(const Figures&)) const
{
    if (cases.empty())
        return;
    std::vector<int> lengths;
    for (const auto& [name, byLength] : cases)
        for (const auto& [n, figures] : byLength)
            if (std::find(lengths.begin(), lengths.end(), n) == lengths.end())
                lengths.push_back(n);
    std::sort(lengths.begin(), lengths.end());

    std::size_t nameWidth = 4;
    for (const auto& [name, byLength] : cases)
        nameWidth = std::max(nameWidth, name.size());
    const auto padded = [nameWidth](const std::string& text) { return text + std::string(nameWidth - text.size(), ' '); };

    char cell[64];
    out << "\n" << title << "\n";
    out << padded("case");
    for (const int n : lengths)
    {
        std::snprintf(cell, sizeof cell, " %8d", n);
        out << cell;
    }
    out << "   fixed_us  64/512\n";
    for (const auto& [name, byLength] : cases)
    {
        std::map<int, double> nsPerFrame;
        for (const auto& [n, figures] : byLength)
            nsPerFrame[n] = pick(figures);
        out << padded(name);
        for (const int n : lengths)
        {
            const auto found = nsPerFrame.find(n);
            if (found == nsPerFrame.end())
                std::snprintf(cell, sizeof cell, " %8s", "-");
            else
                std::snprintf(cell, sizeof cell, " %8.1f", found->second);
            out << cell;
        }
        const double fixedUs = nsPerFrame.size() >= 2 ? interceptNs(nsPerFrame) / 1000.0 : 0.0;
        const auto shortBlock = nsPerFrame.find(kShortBlock);
        const auto longBlock = nsPerFrame.find(kLongBlock);
        const double ratio = shortBlock != nsPerFrame.end() && longBlock != nsPerFrame.end() && longBlock->second > 0.0
                                 ? shortBlock->second / longBlock->second
                                 : 0.0;
        std::snprintf(cell, sizeof cell, "   %8.2f  %6.2f\n", fixedUs, ratio);
        out << cell;
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::bench
