/*
 * Times a two-way Linkwitz-Riley crossover at 1000 Hz block by block and a three-way one at 250
 * and 2500 Hz sample by sample, both on a 512-sample music-like block at 48 kHz. The input vector
 * is const and never written, so no copy is needed per iteration, and each crossover's state runs
 * on from one iteration to the next.
 */
#include "dsp/filters/BenchSignal.h"
#include "dsp/filters/LinkwitzRiley4Crossover.h"
#include "dsp/filters/LinkwitzRiley4ThreeBandCrossover.h"

#include <benchmark/benchmark.h>

namespace tarvesh::filters
{
namespace
{
void BM_LinkwitzRiley4Crossover_ProcessBlock(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = bench::makeMusicLikeBlock(n);
    std::vector<float> low(input.size()), high(input.size());
    LinkwitzRiley4Crossover x;
    x.prepare({ bench::kSampleRate, 1000.0 });
    for (auto _ : state)
    {
        x.processBlock(input.data(), low.data(), high.data(), n);
        benchmark::DoNotOptimize(low.data());
        benchmark::DoNotOptimize(high.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LinkwitzRiley4Crossover_ProcessBlock)->Arg(512);

void BM_LinkwitzRiley4ThreeBandCrossover_ProcessSample(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = bench::makeMusicLikeBlock(n);
    std::vector<float> low(input.size()), mid(input.size()), high(input.size());
    LinkwitzRiley4ThreeBandCrossover x;
    x.prepare({ bench::kSampleRate, 250.0, 2500.0 });
    for (auto _ : state)
    {
        // Items count input samples, although each one produces three band outputs.
        for (std::size_t i = 0; i < input.size(); ++i)
            x.processSample(input[i], low[i], mid[i], high[i]);
        // Each band buffer is marked on its own so none of the outputs counts as unused.
        benchmark::DoNotOptimize(low.data());
        benchmark::DoNotOptimize(mid.data());
        benchmark::DoNotOptimize(high.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LinkwitzRiley4ThreeBandCrossover_ProcessSample)->Arg(512);
} // namespace
} // namespace tarvesh::filters
