/*
 * Times a Biquad low-pass at 2500 Hz with Q 1/√2 at 48 kHz in three ways: in place over a block,
 * one processSample call per sample into a separate buffer, and the static design of a low-pass
 * and high-pass coefficient pair. Each timed loop ends with DoNotOptimize and ClobberMemory so the
 * filter work can't be dropped, and the filter keeps its state from one iteration to the next.
 */
#include "dsp/filters/BenchSignal.h"
#include "dsp/filters/Biquad.h"

#include <benchmark/benchmark.h>

namespace tarvesh::filters
{
namespace
{
Biquad makeLowPass()
{
    Biquad b;
    b.prepare({ bench::kSampleRate });
    b.setParams({ Biquad::Mode::LowPass, 2500.0, 0.7071067811865476, 0.0 });
    return b;
}

void BM_Biquad_ProcessBlock(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = bench::makeMusicLikeBlock(n);
    std::vector<float> buffer = input;
    Biquad b = makeLowPass();
    for (auto _ : state)
    {
        // Restoring the input each iteration stops the filter from reprocessing its own output,
        // and this copy is inside the timed region.
        buffer = input;
        b.processBlock(buffer.data(), n);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Biquad_ProcessBlock)->Arg(512);

void BM_Biquad_ProcessSample(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = bench::makeMusicLikeBlock(n);
    std::vector<float> output(input.size());
    Biquad b = makeLowPass();
    for (auto _ : state)
    {
        for (int i = 0; i < n; ++i)
            output[static_cast<std::size_t>(i)] = b.processSample(input[static_cast<std::size_t>(i)]);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Biquad_ProcessSample)->Arg(512);

// What a glide costs per section pair and sample: one low-pass and one high-pass design.
void BM_Biquad_DesignRawLowpassAndHighpass(benchmark::State& state)
{
    float f0 = 250.0f;
    for (auto _ : state)
    {
        // The cutoff rises 0.1 % per iteration and wraps to 250 Hz once past 5000 Hz, roughly
        // every 3000 steps, so each design gets a fresh value.
        f0 = f0 > 5000.0f ? 250.0f : f0 * 1.001f;
        benchmark::DoNotOptimize(Biquad::designRawLowpassAndHighpass(f0, 48000.0f, 0.7071067811865476));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Biquad_DesignRawLowpassAndHighpass);
} // namespace
} // namespace tarvesh::filters
