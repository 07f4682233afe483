/*
 * Compares two ways of running six VrelBallisticsWrapper stages on the same precomputed reduction
 * curves: each stage's processBlock in turn, or all six in one VrelBallisticsLanes::advance call.
 * Rig prepares the stages with the attack and release settings from the args and builds 64 blocks
 * of input per stage. signals(block) points each stage at the looped slice and at one-block output
 * buffers, and both benchmarks report ns_per_frame over blocks × 512 frames.
 */
#include "dsp/ScopedDenormalFlush.h"
#include "engine/lane_compressor/ballistics/VrelBallisticsLanes.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr int kBlock = 512;
constexpr int kStages = 6; // three bands, two lanes
constexpr int kBlocks = 64;

using Stage = VrelBallisticsWrapper;

/// Six stages fed a programme-like reduction (a slow swell with noise and onsets), 48 kHz.
struct Rig
{
    std::array<Stage, kStages> stages{};
    std::array<std::vector<float>, kStages> gain, level, peak, peakGain, out, attack, release;

    Rig(int attackCode, int releaseCode)
    {
        // Linear congruential noise in [-1, 1) comes from a fixed seed, so the curves repeat from
        // run to run; one generator serves all six stages in order.
        std::uint32_t seed = 0x2468aceu;
        const auto noise = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(static_cast<std::int32_t>(seed)) * (1.0f / 2147483648.0f);
        };
        // Each stage gets 512 × 64 = 32768 input samples, while its outputs hold one block that is
        // rewritten every time.
        const int n = kBlock * kBlocks;
        for (int s = 0; s < kStages; ++s)
        {
            const auto at = static_cast<std::size_t>(s);
            stages[at].prepare(48000.0, kBlock, 1);
            stages[at].setParams(
                { static_cast<Stage::AttackSetting>(attackCode), static_cast<Stage::ReleaseSetting>(releaseCode) });
            for (auto* v : { &gain[at], &level[at], &peak[at], &peakGain[at] })
                v->resize(static_cast<std::size_t>(n));
            for (auto* v : { &out[at], &attack[at], &release[at] })
                v->resize(kBlock);
            for (int j = 0; j < n; ++j)
            {
                const auto i = static_cast<std::size_t>(j);
                // The phase offset of s radians keeps the six swells apart, and 0.0003 rad per
                // sample gives a period of about 20944 samples.
                const float swell = std::sin(static_cast<float>(j) * 0.0003f + static_cast<float>(s));
                // The first 300 of every 6000 samples carry an 8 dB onset dip in the gain.
                const float onset = (j % 6000) < 300 ? -8.0f : 0.0f;
                peak[at][i] = -12.0f + 6.0f * swell + 3.0f * noise();
                // level trails peak by 3 dB. gain and peakGain are clamped to 0 dB or below, with
                // peakGain 1 dB deeper before the clamp.
                level[at][i] = peak[at][i] - 3.0f;
                gain[at][i] = std::min(0.0f, -4.0f + 4.0f * swell + 1.5f * noise() + onset);
                peakGain[at][i] = std::min(0.0f, gain[at][i] - 1.0f);
            }
        }
    }

    std::array<VrelBallisticsLanes::Signal, kStages> signals(int block)
    {
        std::array<VrelBallisticsLanes::Signal, kStages> s{};
        // The slice wraps every 64 blocks, and the detector and reference level both point at the
        // same level buffer.
        const auto from = static_cast<std::size_t>((block % kBlocks) * kBlock);
        for (std::size_t l = 0; l < kStages; ++l)
            s[l] = { &stages[l],
                     gain[l].data() + from,
                     level[l].data() + from,
                     level[l].data() + from,
                     peak[l].data() + from,
                     peakGain[l].data() + from,
                     out[l].data(),
                     attack[l].data(),
                     release[l].data() };
        return s;
    }
};

void report(benchmark::State& state, std::int64_t blocks)
{
    // blocks equals the number of timed iterations; without kIs1000 the counter uses the library's
    // default base.
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(blocks * kBlock),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// The six stages one after the other through processBlock.
void BM_VrelBallistics_SixStagesOneByOne(benchmark::State& state)
{
    const tarvesh::dsp::ScopedDenormalFlush flush; // as the engine runs
    Rig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::int64_t blocks = 0;
    for (auto _ : state)
    {
        for (const auto& s : rig.signals(static_cast<int>(blocks)))
        {
            // Each stream becomes an array of one channel pointer, with channel count 1, to fit
            // processBlock's pointer-to-pointer form.
            const float* in[5] = { s.staticGainDb, s.detectorLevelDb, s.referenceLevelDb, s.peakLevelDb, s.peakGainDb };
            float* out[3] = { s.gainDb, s.attackTraceMs, s.releaseTraceS };
            s.stage->processBlock({ &in[0], &in[1], &in[2], 1, &in[3], &in[4] }, { &out[0], &out[1], &out[2], 1 },
                                  kBlock, Stage::AdvancePolicy::Advance);
        }
        benchmark::ClobberMemory();
        // blocks both selects the input slice and feeds report, so it advances once per iteration.
        ++blocks;
    }
    report(state, blocks);
}

/// The six stages side by side through VrelBallisticsLanes.
void BM_VrelBallistics_SixStagesSideBySide(benchmark::State& state)
{
    const tarvesh::dsp::ScopedDenormalFlush flush; // as the engine runs
    Rig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::int64_t blocks = 0;
    for (auto _ : state)
    {
        const auto signals = rig.signals(static_cast<int>(blocks));
        // One call covers all six stages on the same Signal entries that the one-by-one loop
        // reads.
        VrelBallisticsLanes::advance(signals.data(), kStages, kBlock);
        benchmark::ClobberMemory();
        ++blocks;
    }
    report(state, blocks);
}

// Attack and release codes of "Mix Bus Glue" (5, Auto) and "Parallel Drum Smash" (1, 0).
BENCHMARK(BM_VrelBallistics_SixStagesOneByOne)->Args({ 5, 6 })->Args({ 1, 0 });
BENCHMARK(BM_VrelBallistics_SixStagesSideBySide)->Args({ 5, 6 })->Args({ 1, 0 });
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
