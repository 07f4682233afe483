/*
 * Times PeakFollowerBank::run over eleven followers wired as the engine's meters, once with the
 * lanes on the left and right channels and once on mid and side. Eight scaled, resampled copies of
 * a music-like block stand in for the signals, and each follower owns one envelope.
 */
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

/// The engine's meter layout: input, output and sidechain of both channels, each channel, and
/// each lane; the lanes are the channels (range 0, left/right) or mid and side (range 1).
/// Items are stereo sample frames.
void BM_PeakFollowerBank_EngineMeters(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(1));
    const bool midSide = state.range(0) != 0;
    std::array<std::vector<float>, 8> signals;
    const std::vector<float> music = bench::makeMusicLikeBlock(n);
    for (std::size_t s = 0; s < signals.size(); ++s)
    {
        signals[s].resize(music.size());
        // Signal s is the music block times (s+1)/10, read with stride s+1 modulo its length; for
        // example, s = 2 gives 0.3 × music[3i mod n].
        for (std::size_t i = 0; i < music.size(); ++i)
            signals[s][i] = static_cast<float>(s + 1) * 0.1f * music[(i * (s + 1)) % music.size()];
    }
    const auto at = [&](std::size_t s) { return signals[s].data(); };
    // Inputs, outputs, sidechain, then the lanes.
    const float* inL = at(0);
    const float* inR = at(1);
    const float* outL = at(2);
    const float* outR = at(3);
    // In left/right mode the lanes reuse the input and output pointers, while at(5) and at(6) feed
    // the sidechain follower in both modes.
    const std::array<const float*, 4> lanes = midSide ? std::array<const float*, 4>{ at(4), at(5), at(6), at(7) }
                                                      : std::array<const float*, 4>{ inL, outL, inR, outR };
    std::array<Envelope, 11> envelopes{};
    for (Envelope& e : envelopes)
        e.prepare(bench::kSampleRate, 5.0, 1300.0);
    // The first three followers read two channels and the other eight read one, with a null second
    // pointer.
    std::array<Bank::Follower, 11> followers{ {
        { inL, inR, &envelopes[0] },
        { outL, outR, &envelopes[1] },
        { at(5), at(6), &envelopes[2] },
        { inL, nullptr, &envelopes[3] },
        { outL, nullptr, &envelopes[4] },
        { inR, nullptr, &envelopes[5] },
        { outR, nullptr, &envelopes[6] },
        { lanes[0], nullptr, &envelopes[7] },
        { lanes[1], nullptr, &envelopes[8] },
        { lanes[2], nullptr, &envelopes[9] },
        { lanes[3], nullptr, &envelopes[10] },
    } };
    std::array<Bank::Outcome, 11> found{};
    for (auto _ : state)
    {
        Bank::run(followers.data(), static_cast<int>(followers.size()), n, found.data());
        // run is given found.data(), so the whole array is kept from being optimised away.
        benchmark::DoNotOptimize(found);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PeakFollowerBank_EngineMeters)->Args({ 0, 512 })->Args({ 1, 512 });
} // namespace
} // namespace tarvesh::metering
