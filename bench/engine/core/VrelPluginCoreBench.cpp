// Cost of the whole engine per stereo frame at 48 kHz, through the plug-in core as a host drives
// it: blocks of 64, 512 and 2048 samples of deterministic pink noise (about -14 dBFS RMS with a
// slow level modulation), in Stereo Linked, L/R and M/S mode, with one band or three, while
// compressing (presets "Mix Bus Glue" and "Parallel Drum Smash"), below threshold and in silence.
// With KBC_BENCH_FOUR_LANES=1 in the environment the engine runs its four-lane (SSE2) kernels
// only, as on a processor without AVX2; with KBC_BENCH_NO_WIDE_MASKS=1 its wide kernels run
// their plain AVX2 builds, as on a processor without AVX-512. The counter wide_kernels tells
// which ran: 0 four lanes, 1 AVX2, 2 AVX-512 (where a kernel has such a build).
#include "engine/core/VrelPluginCore.h"

#include "dsp/CpuFeatures.h"
#include "support/BenchLoads.h"
#include "support/PinkNoiseProgramme.h"
#include "support/WideKernelTier.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using bench::Load;
using bench::Scenario;

constexpr double kRate = bench::kProgrammeRate;

/// Whether the environment sets `name` to 1.
bool environmentSwitchIsOn(const char* name) noexcept
{
    const char* setting = std::getenv(name);
    return setting != nullptr && std::string_view(setting) == "1";
}

/// Whether this run measures the four-lane kernels only, or the wide kernels without their
/// AVX-512 builds (set once, before any benchmark runs).
[[maybe_unused]] const bool kNarrowerKernels = []
{
    const bool fourLanes = environmentSwitchIsOn("KBC_BENCH_FOUR_LANES");
    const bool noWideMasks = environmentSwitchIsOn("KBC_BENCH_NO_WIDE_MASKS");
    if (fourLanes)
        tarvesh::dsp::allowWideVectors(false);
    if (noWideMasks)
        tarvesh::dsp::allowWideMaskVectors(false);
    return fourLanes || noWideMasks;
}();

void runScenario(benchmark::State& state, Scenario scenario)
{
    const int n = static_cast<int>(state.range(0));
    const bench::PinkNoiseProgramme& signal = bench::PinkNoiseProgramme::shared();
    const int loopBlocks = static_cast<int>(signal.left.size()) / n;
    std::vector<float> left(static_cast<std::size_t>(n));
    std::vector<float> right(static_cast<std::size_t>(n));
    float* channels[2] = { left.data(), right.data() };

    VrelPluginCore core;
    core.prepare(kRate, n);
    const VrelParameters snapshot = bench::snapshotOf(scenario);
    core.setParameterSnapshot(snapshot);

    int block = 0;
    const auto runBlock = [&]
    {
        if (scenario.load == Load::Silence)
        {
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
        }
        else
        {
            const auto offset = static_cast<std::ptrdiff_t>(block % loopBlocks) * n;
            std::copy_n(signal.left.begin() + offset, n, left.begin());
            std::copy_n(signal.right.begin() + offset, n, right.begin());
        }
        // The host hands a snapshot every block; the engine applies it at once.
        core.setParameterSnapshot(snapshot);
        core.process({ channels, nullptr, 2, 0, n });
        ++block;
    };
    // One second to settle the smoothers, the ballistics and the programme analysis.
    for (int done = 0; done < static_cast<int>(kRate); done += n)
        runBlock();

    double reductionSum = 0.0;
    for (auto _ : state)
    {
        runBlock();
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
        reductionSum += core.bandGainReductionDb(1, 0);
    }
    // Items are stereo frames, so the report's time per item is the time per stereo frame.
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                        benchmark::Counter::kIs1000);
    // Shows that the compressing cases compress: mean gain reduction of the mid band, lane A.
    const auto iterations = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["mid_gr_db"] = reductionSum / iterations;
    state.counters["wide_kernels"] = bench::wideKernelTier();
}

[[maybe_unused]] const bool registered = []
{
    for (const Load load : { Load::MixBusGlue, Load::ParallelDrumSmash, Load::BelowThreshold, Load::Silence })
        for (const bool threeBands : { true, false })
            for (const std::int32_t mode : { 0, 1, 2 })
            {
                const std::string name = std::string("BM_VrelPluginCore_") + bench::channelModeName(mode)
                                         + (threeBands ? "ThreeBands" : "OneBand") + "_" + bench::loadName(load);
                benchmark::RegisterBenchmark(name.c_str(), runScenario, Scenario{ mode, threeBands, load })
                    ->Arg(64)
                    ->Arg(512)
                    ->Arg(2048)
                    // Beside the median: the least disturbed repetition, for a shared machine.
                    ->ComputeStatistics("min", [](const std::vector<double>& v)
                                        { return *std::min_element(v.begin(), v.end()); });
            }
    return true;
}();
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
