#include "dsp/CpuFeatures.h"
#include "dsp/filters/BenchSignal.h"
#include "engine/lane_compressor/voicing/VrelLaneOutputVoicing.h"

#include <array>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Voicing = VrelLaneOutputVoicing;

/// Both lanes of a block through the output voicing with keys that leave the samples unchanged
/// (the filters still run); arg 1 allows the wide vectors. Items are stereo frames.
void BM_VrelLaneOutputVoicing_Unkeyed(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    tarvesh::dsp::allowWideVectors(state.range(1) != 0);
    const std::vector<float> input = bench::makeMusicLikeBlock(n);
    std::vector<int> activeTime(input.size());
    for (std::size_t i = 0; i < activeTime.size(); ++i)
        activeTime[i] = 48000 + static_cast<int>(i);
    const std::vector<std::uint8_t> reset(input.size(), 0);
    Voicing voicing;
    voicing.prepare(bench::kSampleRate);
    const Voicing::Keys keys{ 1, 0, 10.0f, -18.0f, 6.0f, true, false, true, false };
    std::array<std::vector<float>, 2> lanes{ input, input };
    for (auto _ : state)
    {
        lanes[0] = input;
        lanes[1] = input;
        std::array<Voicing::LaneBlock, 2> block{};
        for (std::size_t l = 0; l < 2; ++l)
            block[l] = { lanes[l].data(), keys, activeTime.data(), reset.data(), false };
        voicing.process(block, n);
        benchmark::ClobberMemory();
    }
    tarvesh::dsp::allowWideVectors(true);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_VrelLaneOutputVoicing_Unkeyed)->Args({ 64, 0 })->Args({ 64, 1 })->Args({ 512, 0 })->Args({ 512, 1 });
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp
