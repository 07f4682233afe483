#include "dsp/filters/BenchSignal.h"
#include "dsp/metering/PeakFollowerBank.h"

#include <array>
#include <vector>

#include <benchmark/benchmark.h>

namespace tarvesh::metering
{
namespace
{
using Bank = PeakFollowerBank;
using Envelope = LevelAndGainReductionMeterCore::BallisticEnvelope;

/// The engine's meter layout: three followers of stereo frames, then eight of single channels;
/// items are stereo sample frames.
void BM_PeakFollowerBank_EngineMeters(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> left = bench::makeMusicLikeBlock(n);
    std::vector<float> right(left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
        right[i] = 0.5f * left[left.size() - 1 - i];
    std::array<Envelope, 11> envelopes{};
    for (Envelope& e : envelopes)
        e.prepare(bench::kSampleRate, 5.0, 1300.0);
    const float* l = left.data();
    const float* r = right.data();
    std::array<Bank::Follower, 11> followers{ {
        { l, r, &envelopes[0] },
        { r, l, &envelopes[1] },
        { l, r, &envelopes[2] },
        { l, nullptr, &envelopes[3] },
        { r, nullptr, &envelopes[4] },
        { l, nullptr, &envelopes[5] },
        { r, nullptr, &envelopes[6] },
        { l, nullptr, &envelopes[7] },
        { r, nullptr, &envelopes[8] },
        { l, nullptr, &envelopes[9] },
        { r, nullptr, &envelopes[10] },
    } };
    std::array<Bank::Outcome, 11> found{};
    for (auto _ : state)
    {
        Bank::run(followers.data(), static_cast<int>(followers.size()), n, found.data());
        benchmark::DoNotOptimize(found);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PeakFollowerBank_EngineMeters)->Arg(512);
} // namespace
} // namespace tarvesh::metering
