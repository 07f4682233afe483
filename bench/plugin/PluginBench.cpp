// Cost of the whole plug-in per stereo frame at 48 kHz, driven as hosts drive it: through
// PluginProcessor::processBlock (the road of JUCE's VST3 wrapper), through the process call of the
// built KestovaBusComp.clap (our CLAP wrapper, loaded into this process), and through
// VrelPluginCore alone for comparison; blocks of 32, 64, 128, 512 and 2048 samples of the
// engine benchmark's pink noise, L/R with three bands, with the engine benchmark's loads and
// one that compresses several dB in every band. After the runs a table gives every case's
// figures side by side with its fixed cost per block.
//
// With repetitions, the table is printed twice: from the medians and from the minimums (the
// least disturbed repetition of each case). KBC_BENCH_ITERATIONS=N in the environment runs
// exactly N blocks per case (after the settling second), for counting instructions under
// callgrind.
#include "plugin/FixedCostSummary.h"
#include "plugin/PluginBenchPaths.h"
#include "support/PinkNoiseProgramme.h"
#include "support/WideKernelTier.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::bench
{
namespace
{
constexpr int kSettleFrames = static_cast<int>(kProgrammeRate);

struct Case
{
    Path path = Path::Core;
    Load load = Load::MixBusGlue;
};

/// 20 log10 of the ratio of two sums of squares' roots; 0 when either is silent.
double levelChangeDb(double inputSquares, double outputSquares)
{
    if (!(inputSquares > 0.0) || !(outputSquares > 0.0))
        return 0.0;
    return 10.0 * std::log10(outputSquares / inputSquares);
}

double sumOfSquares(const std::vector<float>& channel)
{
    double sum = 0.0;
    for (const float x : channel)
        sum += static_cast<double>(x) * x;
    return sum;
}

void runCase(benchmark::State& state, Case c)
{
    const int n = static_cast<int>(state.range(0));
    const PinkNoiseProgramme& signal = PinkNoiseProgramme::shared();
    const int loopBlocks = static_cast<int>(signal.left.size()) / n;
    const Scenario scenario{ 1, true, c.load };
    const auto path = makeBenchPath(c.path, scenario, n);

    std::vector<float> inLeft(static_cast<std::size_t>(n));
    std::vector<float> inRight(static_cast<std::size_t>(n));
    std::vector<float> outLeft(static_cast<std::size_t>(n));
    std::vector<float> outRight(static_cast<std::size_t>(n));
    const float* input[2] = { inLeft.data(), inRight.data() };
    float* output[2] = { outLeft.data(), outRight.data() };

    int block = 0;
    const auto runBlock = [&]
    {
        if (c.load == Load::Silence)
        {
            std::fill(inLeft.begin(), inLeft.end(), 0.0f);
            std::fill(inRight.begin(), inRight.end(), 0.0f);
        }
        else
        {
            const auto offset = static_cast<std::ptrdiff_t>(block % loopBlocks) * n;
            std::copy_n(signal.left.begin() + offset, n, inLeft.begin());
            std::copy_n(signal.right.begin() + offset, n, inRight.begin());
        }
        path->process(input, output, n);
        ++block;
    };

    // One second to settle the smoothers, the ballistics and the programme analysis; its second
    // half shows how much the path turns the programme down.
    double inputSquares = 0.0;
    double outputSquares = 0.0;
    for (int done = 0; done < kSettleFrames; done += n)
    {
        runBlock();
        if (done >= kSettleFrames / 2)
        {
            inputSquares += sumOfSquares(inLeft) + sumOfSquares(inRight);
            outputSquares += sumOfSquares(outLeft) + sumOfSquares(outRight);
        }
    }

    double reductionSum[3]{};
    bool readable = true;
    for (auto _ : state)
    {
        runBlock();
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
        benchmark::ClobberMemory();
        for (int band = 0; band < 3; ++band)
        {
            float db = 0.0f;
            readable = path->bandGainReductionDb(band, db) && readable;
            reductionSum[band] += db;
        }
    }

    // Items are stereo frames, so the report's time per item is the time per stereo frame.
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                        benchmark::Counter::kIs1000);
    state.counters["level_change_db"] = levelChangeDb(inputSquares, outputSquares);
    if (readable)
    {
        // Mean published gain reduction of lane A's bands: shows how hard the load compresses.
        const auto iterations = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["low_gr_db"] = reductionSum[0] / iterations;
        state.counters["mid_gr_db"] = reductionSum[1] / iterations;
        state.counters["high_gr_db"] = reductionSum[2] / iterations;
    }
    state.counters["wide_kernels"] = wideKernelTier();
}

/// Exactly this many iterations per case, or 0 to let the library choose.
benchmark::IterationCount fixedIterations()
{
    const char* setting = std::getenv("KBC_BENCH_ITERATIONS");
    return setting != nullptr ? std::max(0L, std::strtol(setting, nullptr, 10)) : 0;
}

void registerCases()
{
    const benchmark::IterationCount iterations = fixedIterations();
    for (const Load load :
         { Load::GlueAtMinus30Db, Load::MixBusGlue, Load::ParallelDrumSmash, Load::BelowThreshold, Load::Silence })
        for (const Path path : { Path::Core, Path::Processor, Path::Clap })
        {
            const std::string name = std::string("BM_Plugin_") + loadName(load) + "_" + pathName(path);
            auto* registered = benchmark::RegisterBenchmark(name.c_str(), runCase, Case{ path, load });
            for (const int n : { 32, 64, 128, 512, 2048 })
                registered->Arg(n);
            // Beside the median: the least disturbed repetition, for a machine other work shares.
            registered->ComputeStatistics("min", [](const std::vector<double>& v)
                                          { return *std::min_element(v.begin(), v.end()); });
            if (iterations > 0)
                registered->Iterations(iterations);
        }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The processor needs JUCE running; this thread becomes its message thread.
    const juce::ScopedJuceInitialiser_GUI juce;
    tarvesh::dunmeresaucebuscomp::bench::registerCases();
    tarvesh::dunmeresaucebuscomp::bench::FixedCostSummary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(std::cout);
    benchmark::Shutdown();
    return 0;
}
