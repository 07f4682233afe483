// Cost of the whole engine per stereo frame at 48 kHz, through the plug-in core as a host drives
// it: blocks of 64, 512 and 2048 samples of deterministic pink noise (about -14 dBFS RMS with a
// slow level modulation), in Stereo Linked, L/R and M/S mode, with one band or three, while
// compressing (presets "Mix Bus Glue" and "Parallel Drum Smash"), below threshold and in silence.
// With KBC_BENCH_FOUR_LANES=1 in the environment the engine runs its four-lane (SSE2) kernels
// only, as on a processor without AVX2; with KBC_BENCH_NO_WIDE_MASKS=1 its wide kernels run
// their plain AVX2 builds, as on a processor without AVX-512. The counter wide_kernels tells
// which ran: 0 four lanes, 1 AVX2, 2 AVX-512 (where a kernel has such a build).
#include "engine/core/VrelPluginCore.h"

#include "dsp/CpuFeatures.h"
#include "parameters/VrelFactoryPresets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kSignalSeconds = 4; // looped
constexpr double kTargetRmsDb = -14.0;
constexpr double kModulationDepthDb = 3.0;
constexpr double kModulationHz = 0.25;

/// Whether the environment sets `name` to 1.
bool environmentSwitchIsOn(const char* name) noexcept
{
    const char* setting = std::getenv(name);
    return setting != nullptr && std::string_view(setting) == "1";
}

/// Whether this run measures the four-lane kernels only, or the wide kernels without their
/// AVX-512 builds (set once, before any benchmark runs).
[[maybe_unused]] const bool kNarrowerKernels = []
{
    const bool fourLanes = environmentSwitchIsOn("KBC_BENCH_FOUR_LANES");
    const bool noWideMasks = environmentSwitchIsOn("KBC_BENCH_NO_WIDE_MASKS");
    if (fourLanes)
        tarvesh::dsp::allowWideVectors(false);
    if (noWideMasks)
        tarvesh::dsp::allowWideMaskVectors(false);
    return fourLanes || noWideMasks;
}();

/// Which kernels the engine runs: 0 four lanes, 1 AVX2, 2 AVX-512.
double wideKernelTier() noexcept
{
    if (tarvesh::dsp::wideMaskVectorsAvailable())
        return 2.0;
    return tarvesh::dsp::wideVectorsAvailable() ? 1.0 : 0.0;
}

/// Pink noise (white noise through Paul Kellett's refined filter), the two channels partly
/// correlated like a mix bus, a slow +-3 dB level modulation, scaled to -14 dBFS RMS.
struct PinkNoiseStereo
{
    std::vector<float> left;
    std::vector<float> right;

    PinkNoiseStereo()
    {
        const int n = static_cast<int>(kRate) * kSignalSeconds;
        std::uint32_t seed = 0x2545f491u;
        const auto white = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(static_cast<std::int32_t>(seed)) / 2147483648.0;
        };
        struct Pink
        {
            double b[7]{};
            double next(double w)
            {
                b[0] = 0.99886 * b[0] + w * 0.0555179;
                b[1] = 0.99332 * b[1] + w * 0.0750759;
                b[2] = 0.96900 * b[2] + w * 0.1538520;
                b[3] = 0.86650 * b[3] + w * 0.3104856;
                b[4] = 0.55000 * b[4] + w * 0.5329522;
                b[5] = -0.7616 * b[5] - w * 0.0168980;
                const double out = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
                b[6] = w * 0.115926;
                return out;
            }
        } pinkLeft, pinkRight;

        std::vector<double> l(static_cast<std::size_t>(n));
        std::vector<double> r(static_cast<std::size_t>(n));
        double sumSquares = 0.0;
        for (std::size_t i = 0; i < l.size(); ++i)
        {
            const double common = white();
            const double t = static_cast<double>(i) / kRate;
            const double level = std::pow(
                10.0, kModulationDepthDb * std::sin(2.0 * std::numbers::pi * kModulationHz * t) / 20.0);
            l[i] = level * pinkLeft.next(0.7 * common + 0.3 * white());
            r[i] = level * pinkRight.next(0.7 * common + 0.3 * white());
            sumSquares += 0.5 * (l[i] * l[i] + r[i] * r[i]);
        }
        const double gain = std::pow(10.0, kTargetRmsDb / 20.0) / std::sqrt(sumSquares / n);
        left.resize(l.size());
        right.resize(r.size());
        for (std::size_t i = 0; i < l.size(); ++i)
        {
            left[i] = static_cast<float>(l[i] * gain);
            right[i] = static_cast<float>(r[i] * gain);
        }
    }
};

const PinkNoiseStereo& programme()
{
    static const PinkNoiseStereo signal;
    return signal;
}

enum class Load
{
    MixBusGlue,
    ParallelDrumSmash,
    BelowThreshold,
    Silence,
};

struct Scenario
{
    std::int32_t channelMode; ///< 0 Stereo Linked, 1 L/R, 2 M/S
    bool threeBands;
    Load load;
};

const detail::FactoryPreset& presetNamed(std::string_view name)
{
    for (const detail::FactoryPreset& preset : detail::kFactoryPresets)
        if (preset.name == name)
            return preset;
    throw std::runtime_error("no factory preset of that name");
}

/// The snapshot of a scenario: the preset's values (or the defaults), with the scenario's lane
/// mode and band count. Below threshold every band's threshold is +10 dB, above what the
/// programme's peaks reach, so the engine may skip the lane compressor.
VrelParameters snapshotOf(const Scenario& s)
{
    VrelParameters p = makeDefaultVrelParameters();
    if (s.load == Load::MixBusGlue)
        p = detail::makeFactoryPresetParameters(presetNamed("Mix Bus Glue"));
    if (s.load == Load::ParallelDrumSmash)
        p = detail::makeFactoryPresetParameters(presetNamed("Parallel Drum Smash"));
    if (s.load == Load::BelowThreshold)
        for (VrelBandParameters& band : p.bands)
            band.thresholdDb = 10.0f;
    p.channelMode = s.channelMode;
    p.bandLowEnable = s.threeBands ? 1 : 0;
    p.bandHighEnable = s.threeBands ? 1 : 0;
    return p;
}

void runScenario(benchmark::State& state, Scenario scenario)
{
    const int n = static_cast<int>(state.range(0));
    const PinkNoiseStereo& signal = programme();
    const int loopBlocks = static_cast<int>(signal.left.size()) / n;
    std::vector<float> left(static_cast<std::size_t>(n));
    std::vector<float> right(static_cast<std::size_t>(n));
    float* channels[2] = { left.data(), right.data() };

    VrelPluginCore core;
    core.prepare(kRate, n);
    const VrelParameters snapshot = snapshotOf(scenario);
    core.setParameterSnapshot(snapshot);

    int block = 0;
    const auto runBlock = [&]
    {
        if (scenario.load == Load::Silence)
        {
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
        }
        else
        {
            const auto offset = static_cast<std::ptrdiff_t>(block % loopBlocks) * n;
            std::copy_n(signal.left.begin() + offset, n, left.begin());
            std::copy_n(signal.right.begin() + offset, n, right.begin());
        }
        // The host hands a snapshot every block; the engine applies it at once.
        core.setParameterSnapshot(snapshot);
        core.process({ channels, nullptr, 2, 0, n });
        ++block;
    };
    // One second to settle the smoothers, the ballistics and the programme analysis.
    for (int done = 0; done < static_cast<int>(kRate); done += n)
        runBlock();

    double reductionSum = 0.0;
    for (auto _ : state)
    {
        runBlock();
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
        reductionSum += core.bandGainReductionDb(1, 0);
    }
    // Items are stereo frames, so the report's time per item is the time per stereo frame.
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                        benchmark::Counter::kIs1000);
    // Shows that the compressing cases compress: mean gain reduction of the mid band, lane A.
    const auto iterations = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["mid_gr_db"] = reductionSum / iterations;
    state.counters["wide_kernels"] = wideKernelTier();
}

[[maybe_unused]] const bool registered = []
{
    const struct
    {
        std::int32_t code;
        const char* name;
    } modes[] = { { 0, "Linked" }, { 1, "LeftRight" }, { 2, "MidSide" } };
    const struct
    {
        Load load;
        const char* name;
    } loads[] = { { Load::MixBusGlue, "MixBusGlue" },
                  { Load::ParallelDrumSmash, "ParallelDrumSmash" },
                  { Load::BelowThreshold, "BelowThreshold" },
                  { Load::Silence, "Silence" } };
    for (const auto& load : loads)
        for (const bool threeBands : { true, false })
            for (const auto& mode : modes)
            {
                const std::string name = std::string("BM_VrelPluginCore_") + mode.name
                                         + (threeBands ? "ThreeBands" : "OneBand") + "_" + load.name;
                const Scenario scenario{ mode.code, threeBands, load.load };
                benchmark::RegisterBenchmark(name.c_str(), runScenario, scenario)
                    ->Arg(64)
                    ->Arg(512)
                    ->Arg(2048);
            }
    return true;
}();
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
