/*
 * Times the sidechain high-pass selector at its 120 Hz setting and the tilt filter at 3 dB per
 * octave, one sample at a time through a shared loop.
 */
#include "dsp/filters/BenchSignal.h"
#include "dsp/filters/SidechainHighPassSelector.h"
#include "dsp/filters/SidechainTiltFilter.h"

#include <benchmark/benchmark.h>

namespace tarvesh::filters
{
namespace
{
// Filter needs only processSample taking and returning a float. It arrives prepared and
// configured, its state carries across iterations, and range(0) sets the block length.
template <class Filter> void runPerSample(benchmark::State& state, Filter& filter)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = bench::makeMusicLikeBlock(n);
    std::vector<float> output(input.size());
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < input.size(); ++i)
            output[i] = filter.processSample(input[i]);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_SidechainHighPassSelector_ProcessSample(benchmark::State& state)
{
    SidechainHighPassSelector s;
    // The 512 given to prepare matches the registered Arg only because both are written by hand.
    s.prepare(bench::kSampleRate, 512);
    s.setSelection(CutoffSelection::Hz120);
    runPerSample(state, s);
}
BENCHMARK(BM_SidechainHighPassSelector_ProcessSample)->Arg(512);

void BM_SidechainTiltFilter_ProcessSample(benchmark::State& state)
{
    SidechainTiltFilter t;
    t.prepare(bench::kSampleRate);
    t.setTiltDbPerOctave(3.0);
    runPerSample(state, t);
}
BENCHMARK(BM_SidechainTiltFilter_ProcessSample)->Arg(512);
} // namespace
} // namespace tarvesh::filters
