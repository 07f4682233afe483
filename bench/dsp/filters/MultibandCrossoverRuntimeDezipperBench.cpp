#include "dsp/filters/BenchSignal.h"
#include "dsp/filters/MultibandCrossoverRuntimeDezipper.h"

#include <benchmark/benchmark.h>

namespace tarvesh::filters
{
namespace
{
using Dezipper = MultibandCrossoverRuntimeDezipper;

Dezipper::Target threeBand(float lowMidHz, float midHighHz)
{
    return { Dezipper::Mode::ThreeBand, lowMidHz, midHighHz, { 20.0f, 20000.0f, 250.0f, 2500.0f } };
}

/// One stereo block of bands; items are stereo sample frames.
struct StereoBands
{
    explicit StereoBands(int n)
        : input(bench::makeMusicLikeBlock(n)), other(input.rbegin(), input.rend()),
          bands(6, std::vector<float>(input.size()))
    {
    }

    /// Both channels read the same samples, or (distinct) the second reads others.
    Dezipper::Block block(bool distinct = false)
    {
        return { input.data(),    distinct ? other.data() : input.data(), bands[0].data(),
                 bands[1].data(), bands[2].data(), bands[3].data(),
                 bands[4].data(), bands[5].data(), static_cast<int>(input.size()) };
    }

    std::vector<float> input;
    std::vector<float> other;
    std::vector<std::vector<float>> bands;
};

/// Range 0: 1 when the channels differ (the engine's case: audio and detector signals, so each
/// channel is split), 0 when they agree (one split serves both).
void BM_MultibandCrossoverRuntimeDezipper_Steady(benchmark::State& state)
{
    const bool distinct = state.range(0) != 0;
    const int n = static_cast<int>(state.range(1));
    StereoBands io(n);
    Dezipper d;
    d.prepare(bench::kSampleRate, n, threeBand(250.0f, 2500.0f));
    for (auto _ : state)
    {
        d.processBlock(threeBand(250.0f, 2500.0f), io.block(distinct));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MultibandCrossoverRuntimeDezipper_Steady)->Args({ 0, 512 })->Args({ 1, 512 });

// Worst case: a new target every block keeps both edges gliding all the time.
void BM_MultibandCrossoverRuntimeDezipper_Gliding(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    StereoBands io(n);
    Dezipper d;
    d.prepare(bench::kSampleRate, n, threeBand(250.0f, 2500.0f));
    bool up = false;
    for (auto _ : state)
    {
        up = !up;
        d.processBlock(up ? threeBand(300.0f, 3000.0f) : threeBand(250.0f, 2500.0f), io.block());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MultibandCrossoverRuntimeDezipper_Gliding)->Arg(512);
} // namespace
} // namespace tarvesh::filters
