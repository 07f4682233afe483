#include "dsp/filters/BenchSignal.h"
#include "engine/stages/VrelColorWrapper.h"

#include <vector>

#include <benchmark/benchmark.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
/// A stereo block coloured while the compressor reduces by 3 to 15 dB; items are stereo frames.
void BM_VrelColorWrapper_StereoDrive(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = bench::makeMusicLikeBlock(n);
    std::vector<float> trace(input.size());
    for (std::size_t i = 0; i < trace.size(); ++i)
        trace[i] = -3.0f - 12.0f * static_cast<float>(i) / static_cast<float>(trace.size());
    VrelColorWrapper color;
    color.setBlockParams({ ColorMode::Drive, 60.0f });
    color.prepare(bench::kSampleRate, n);
    std::vector<float> left(input.size());
    std::vector<float> right(input.size());
    for (auto _ : state)
    {
        left = input;
        right = input;
        float* channels[2] = { left.data(), right.data() };
        color.processBlock(channels, 2, n, nullptr, 0, trace.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_VrelColorWrapper_StereoDrive)->Arg(512);
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
