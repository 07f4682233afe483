/*
 * Times VrelMultibandLaneCompressor::process on 512-sample stereo blocks in ten scenarios that
 * vary lane mode, one band or three, and compressing or below threshold. A pink-ish stereo
 * programme of 64 blocks is generated once per run and looped. runScenario configures and prepares
 * the compressor, plays one full pass untimed, then times one in-place block per iteration, and
 * ns_per_frame reports time per stereo frame.
 */
#include "engine/lane_compressor/VrelMultibandLaneCompressor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <pmmintrin.h>
#include <vector>
#include <xmmintrin.h>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kSignalBlocks = 64; // about 0.7 s of programme, looped

using Compressor = VrelMultibandLaneCompressor;

/// Deterministic pink-ish noise (white noise through three one-pole low-passes, summed) scaled
/// to about -14 dBFS RMS; the two channels are partly correlated like a mix bus.
struct PinkishStereo
{
    std::vector<float> left;
    std::vector<float> right;

    explicit PinkishStereo(int n)
    {
        // A linear congruential generator runs from a fixed seed, with its state read as signed
        // and scaled by 2^-31 into [-1, 1), so every run uses the same signal.
        std::uint32_t seed = 0x12345678u;
        const auto white = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(static_cast<std::int32_t>(seed)) * (1.0f / 2147483648.0f);
        };
        std::vector<float> a(static_cast<std::size_t>(n));
        std::vector<float> b(static_cast<std::size_t>(n));
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, t1 = 0.0f, t2 = 0.0f, t3 = 0.0f;
        double sumSquares = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            // Both channels take 70 % of a shared draw plus 30 % of their own, which gives the
            // partial correlation.
            const float common = white();
            const float w0 = 0.7f * common + 0.3f * white();
            const float w1 = 0.7f * common + 0.3f * white();
            // Each channel has poles at 0.997, 0.95 and 0.6; their sum plus a tenth of the white
            // input falls with frequency.
            s1 = 0.997f * s1 + 0.029f * w0;
            s2 = 0.95f * s2 + 0.1f * w0;
            s3 = 0.6f * s3 + 0.2f * w0;
            t1 = 0.997f * t1 + 0.029f * w1;
            t2 = 0.95f * t2 + 0.1f * w1;
            t3 = 0.6f * t3 + 0.2f * w1;
            a[i] = s1 + s2 + s3 + 0.1f * w0;
            b[i] = t1 + t2 + t3 + 0.1f * w1;
            // Averaging both channels' squares makes the RMS a stereo figure; the gain 10^(-14/20)
            // ≈ 0.1995 divided by that RMS sets the pair to -14 dBFS.
            sumSquares += 0.5 * (static_cast<double>(a[i]) * a[i] + static_cast<double>(b[i]) * b[i]);
        }
        const double rms = std::sqrt(sumSquares / static_cast<double>(n));
        const auto gain = static_cast<float>(std::pow(10.0, -14.0 / 20.0) / rms);
        left.resize(a.size());
        right.resize(b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            left[i] = a[i] * gain;
            right[i] = b[i] * gain;
        }
    }
};

/// What a scenario sets: lane mode, three bands or one, compressing or below threshold.
struct Scenario
{
    // Copied into Compressor::laneMode; the wrappers below use 0, 1 and 2 for Linked, LeftRight
    // and MidSide.
    std::uint8_t laneMode;
    bool threeBands;
    bool compressing;
};

// Fills every band of every lane and the crossover edges, treating band 1 as the middle band. With
// one band, bands 0 and 2 get ratio 1 and a +20 dB threshold, and the edges move to 20 Hz and 20
// kHz so band 1 spans nearly the whole spectrum.
void configure(Compressor& c, const Scenario& s)
{
    c.laneMode = s.laneMode;
    for (int b = 0; b < Compressor::kBands; ++b)
    {
        for (int l = 0; l < Compressor::kLanes; ++l)
        {
            Compressor::BandSettings& band = c.bandSettings[b][l];
            // Each band is reset to its defaults first, so any field not set here keeps its
            // default value.
            band = {};
            const bool outer = b != 1;
            if (outer && !s.threeBands)
            {
                band.thresholdDb = 20.0f;
                band.ratio = 1.0f;
                continue;
            }
            // Below threshold keeps ratio 4 but raises the threshold to +20 dB, far above the -14
            // dBFS programme, so the same code runs with the level under threshold.
            band.thresholdDb = s.compressing ? -24.0f : 20.0f;
            band.ratio = 4.0f;
        }
    }
    for (int l = 0; l < Compressor::kLanes; ++l)
    {
        c.lowMidHz[l] = s.threeBands ? 250.0 : 20.0;
        c.midHighHz[l] = s.threeBands ? 2500.0 : 20000.0;
    }
}

void runScenario(benchmark::State& state, const Scenario& scenario)
{
    // Flush-to-zero and denormals-are-zero on this thread keep decaying values off slow denormal
    // arithmetic, and the modes stay set after the function returns.
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
    const int n = static_cast<int>(state.range(0));
    // At 512 samples per block the programme is 32768 samples, about 0.68 s at 48 kHz.
    const PinkishStereo signal(n * kSignalBlocks);
    std::vector<float> left(static_cast<std::size_t>(n));
    std::vector<float> right(static_cast<std::size_t>(n));

    Compressor compressor;
    configure(compressor, scenario);
    compressor.prepare(kRate, n);
    // Settle the smoothers and programme analysis before timing.
    int block = 0;
    const auto runBlock = [&]
    {
        // block % 64 loops the read position; block 70, for example, starts at 6 × 512 = 3072.
        const std::size_t offset =
            static_cast<std::size_t>(block % kSignalBlocks) * static_cast<std::size_t>(n);
        std::copy_n(signal.left.begin() + static_cast<std::ptrdiff_t>(offset), n, left.begin());
        std::copy_n(signal.right.begin() + static_cast<std::ptrdiff_t>(offset), n, right.begin());
        // The same buffers serve as input and output, so each block's copy overwrites the previous
        // result.
        compressor.process(left.data(), right.data(), left.data(), right.data(), n);
        ++block;
    };
    // The warm-up is exactly one pass, so the timed blocks restart at the top of the programme.
    for (int i = 0; i < kSignalBlocks; ++i)
        runBlock();

    for (auto _ : state)
    {
        runBlock();
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    // Items are stereo frames, so the report's time per item is the time per stereo frame.
    state.SetItemsProcessed(state.iterations() * n);
    // kIsRate with kInvert turns frames per second into seconds per frame, and kIs1000 picks base
    // 1000 for the unit prefixes.
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations() * n),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// Each wrapper fixes one Scenario as {laneMode, threeBands, compressing}.
void BM_VrelMultibandLaneCompressor_LinkedThreeBandsCompressing(benchmark::State& state)
{
    runScenario(state, { 0, true, true });
}
void BM_VrelMultibandLaneCompressor_LeftRightThreeBandsCompressing(benchmark::State& state)
{
    runScenario(state, { 1, true, true });
}
void BM_VrelMultibandLaneCompressor_MidSideThreeBandsCompressing(benchmark::State& state)
{
    runScenario(state, { 2, true, true });
}
void BM_VrelMultibandLaneCompressor_LinkedOneBandCompressing(benchmark::State& state)
{
    runScenario(state, { 0, false, true });
}
void BM_VrelMultibandLaneCompressor_LeftRightOneBandCompressing(benchmark::State& state)
{
    runScenario(state, { 1, false, true });
}
void BM_VrelMultibandLaneCompressor_MidSideOneBandCompressing(benchmark::State& state)
{
    runScenario(state, { 2, false, true });
}
void BM_VrelMultibandLaneCompressor_LinkedThreeBandsBelowThreshold(benchmark::State& state)
{
    runScenario(state, { 0, true, false });
}
void BM_VrelMultibandLaneCompressor_LeftRightThreeBandsBelowThreshold(benchmark::State& state)
{
    runScenario(state, { 1, true, false });
}
void BM_VrelMultibandLaneCompressor_MidSideThreeBandsBelowThreshold(benchmark::State& state)
{
    runScenario(state, { 2, true, false });
}
void BM_VrelMultibandLaneCompressor_LinkedOneBandBelowThreshold(benchmark::State& state)
{
    runScenario(state, { 0, false, false });
}
BENCHMARK(BM_VrelMultibandLaneCompressor_LinkedThreeBandsCompressing)->Arg(kBlock);
BENCHMARK(BM_VrelMultibandLaneCompressor_LeftRightThreeBandsCompressing)->Arg(kBlock);
BENCHMARK(BM_VrelMultibandLaneCompressor_MidSideThreeBandsCompressing)->Arg(kBlock);
BENCHMARK(BM_VrelMultibandLaneCompressor_LinkedOneBandCompressing)->Arg(kBlock);
BENCHMARK(BM_VrelMultibandLaneCompressor_LeftRightOneBandCompressing)->Arg(kBlock);
BENCHMARK(BM_VrelMultibandLaneCompressor_MidSideOneBandCompressing)->Arg(kBlock);
BENCHMARK(BM_VrelMultibandLaneCompressor_LinkedThreeBandsBelowThreshold)->Arg(kBlock);
BENCHMARK(BM_VrelMultibandLaneCompressor_LeftRightThreeBandsBelowThreshold)->Arg(kBlock);
BENCHMARK(BM_VrelMultibandLaneCompressor_MidSideThreeBandsBelowThreshold)->Arg(kBlock);
BENCHMARK(BM_VrelMultibandLaneCompressor_LinkedOneBandBelowThreshold)->Arg(kBlock);
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp
