#include "dsp/CpuFeatures.h"
#include "engine/lane_compressor/band_stage/VrelBandStageCharacter.h"
#include "engine/lane_compressor/band_stage/VrelConsoleVcaShaper.h"

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
/// The short-release adjustment of a block of reductions sweeping 0 to 12 dB, ratio 10 (the
/// middle class, whose ramp needs a division); arg 1 allows the wide vectors. Items are values.
void BM_VrelBandStageCharacter_ShortRelease(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    tarvesh::dsp::allowWideVectors(state.range(1) != 0);
    std::vector<float> in(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = -6.0f - 6.0f * std::sin(0.01f * static_cast<float>(i));
    std::vector<float> out(in.size());
    VrelBandStagePlan::Inputs inputs;
    inputs.release = 0;
    inputs.ratio = 10.0f;
    const VrelBandStagePlan plan = VrelBandStagePlan::of(inputs, {});
    for (auto _ : state)
    {
        VrelBandStageCharacter::adjustForShortReleaseBlock(in.data(), out.data(), n, plan);
        benchmark::ClobberMemory();
    }
    tarvesh::dsp::allowWideVectors(true);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_VrelBandStageCharacter_ShortRelease)->Args({ 512, 0 })->Args({ 512, 1 });

/// The console VCA's Plain region over a block of audio reduced by 0 to 12 dB; arg 1 allows the
/// wide vectors. Items are samples.
void BM_VrelConsoleVcaShaper_PlainBlock(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    tarvesh::dsp::allowWideVectors(state.range(1) != 0);
    std::vector<float> x(static_cast<std::size_t>(n));
    std::vector<float> g(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        x[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
        g[i] = -6.0f - 6.0f * std::sin(0.01f * static_cast<float>(i));
    }
    std::vector<float> y(x.size());
    float P = 1.0f;
    float V = 1.0f;
    for (auto _ : state)
    {
        VrelConsoleVcaShaper::shapePlainBlock(x.data(), g.data(), false, y.data(), n, P, V);
        benchmark::ClobberMemory();
    }
    tarvesh::dsp::allowWideVectors(true);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_VrelConsoleVcaShaper_PlainBlock)->Args({ 512, 0 })->Args({ 512, 1 });
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp
