// The block road of the lane compressor: lanes, programme analysis, crossover split, the
// single-band shortcut, band compression, recombination with mute, solo and mix, output voicing.
#include "engine/lane_compressor/VrelMultibandLaneCompressor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Dezipper = tarvesh::filters::MultibandCrossoverRuntimeDezipper;

constexpr double kShortcutLowestEdgeHz = 40.000001;
constexpr double kShortcutLowEdgeHz = 599.999999;
constexpr double kShortcutHighEdgeHz = 7999.999999;
constexpr double kShortcutHighestEdgeHz = 800.000001;
constexpr float kSettledWithin = 1.0e-4f;

void copySamples(const float* from, float* to, int n) noexcept
{
    if (from != to)
        std::memcpy(to, from, static_cast<std::size_t>(n) * sizeof(float));
}

void zeroSamples(float* to, int n) noexcept
{
    std::memset(to, 0, static_cast<std::size_t>(n) * sizeof(float));
}

/// Four floats in one SSE register (the baseline vector width).
typedef float Float4 __attribute__((vector_size(16)));

Float4 load4(const float* at) noexcept
{
    Float4 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void store4(float* at, Float4 v) noexcept
{
    std::memcpy(at, &v, sizeof v);
}

/// The output of settled bands (constant gains and mixes): for each sample the bands mixed with
/// their dry signal where the mix is below 1, then gain 2 x band 2 + gain 1 x band 1 + gain 0 x
/// band 0, four samples at a time with the same float operations in each lane. kMixed: some mix
/// is below 1.
template <bool kMixed>
void sumSettledBands(const std::array<const float*, 3>& wet, const std::array<const float*, 3>& dry,
                     const std::array<float, 3>& gain, const std::array<float, 3>& mix, float* out, int n) noexcept
{
    const bool mixed0 = kMixed && mix[0] < 1.0f;
    const bool mixed1 = kMixed && mix[1] < 1.0f;
    const bool mixed2 = kMixed && mix[2] < 1.0f;
    const auto band = [&](int b, bool mixed, int j)
    {
        const float c = wet[static_cast<std::size_t>(b)][j];
        if (!mixed)
            return c;
        const float d = dry[static_cast<std::size_t>(b)][j];
        return d + (c - d) * mix[static_cast<std::size_t>(b)];
    };
    const auto band4 = [&](int b, bool mixed, int j)
    {
        const Float4 c = load4(wet[static_cast<std::size_t>(b)] + j);
        if (!mixed)
            return c;
        const Float4 d = load4(dry[static_cast<std::size_t>(b)] + j);
        const float m = mix[static_cast<std::size_t>(b)];
        return d + (c - d) * Float4{ m, m, m, m };
    };
    const Float4 g0{ gain[0], gain[0], gain[0], gain[0] };
    const Float4 g1{ gain[1], gain[1], gain[1], gain[1] };
    const Float4 g2{ gain[2], gain[2], gain[2], gain[2] };
    int j = 0;
    for (; j + 4 <= n; j += 4)
        store4(out + j, g2 * band4(2, mixed2, j) + g1 * band4(1, mixed1, j) + g0 * band4(0, mixed0, j));
    for (; j < n; ++j)
        out[j] = gain[2] * band(2, mixed2, j) + gain[1] * band(1, mixed1, j) + gain[0] * band(0, mixed0, j);
}

/// True when n samples from a and n samples from b share none.
bool apart(const float* a, const float* b, int n) noexcept
{
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    const auto bytes = static_cast<std::uintptr_t>(n) * sizeof(float);
    return x >= y + bytes || y >= x + bytes;
}

/// One step of a 5 ms output smoother; within 1e-4 of its target it lands on it.
float settle(float value, float target, float coefficient) noexcept
{
    float next = value + (target - value) * coefficient;
    if (!(std::fabs(next - target) > kSettledWithin))
        next = target;
    return next;
}
} // namespace

void VrelMultibandLaneCompressor::process(float* left, float* right, const float* detectorLeft,
                                          const float* detectorRight, int numSamples) noexcept
{
    const int n = numSamples;
    if (n < 1 || n > maxBlockSize || left == nullptr || right == nullptr)
        return;
    const bool hasDetector = detectorLeft != nullptr && detectorRight != nullptr;
    const bool midSide = laneMode == 2;
    refreshUsableSettings();

    // Lanes: left and right, or mid and side (encoding halves, decoding adds).
    PerLane<const float*> audio{ left, right };
    if (midSide)
    {
        formLanes(left, right, laneInput[0].data(), laneInput[1].data(), n);
        audio = { laneInput[0].data(), laneInput[1].data() };
    }

    PerLane<bool> anyReset{};
    for (int l = 0; l < kLanes; ++l)
        anyReset[l] =
            programAnalysis[l].analyse(audio[l], n, laneActiveTime[l].data(), laneSilenceReset[l].data());

    PerLane<const float*> detector = audio;
    if (hasDetector)
    {
        if (midSide)
        {
            formLanes(detectorLeft, detectorRight, laneDetector[0].data(), laneDetector[1].data(), n);
            detector = { laneDetector[0].data(), laneDetector[1].data() };
        }
        else
        {
            detector = { detectorLeft, detectorRight };
        }
    }

    // The split writes the dry bands; the band stage compresses them into bandAudio.
    for (int l = 0; l < kLanes; ++l)
        splitLane(l, audio[l], detector[l], n);

    compressBands(0, kBands, n, true);

    // Left and right lanes that do not share samples are summed and voiced where they go; mid and
    // side (or one buffer for both) go through the lane buffers.
    const bool direct = !midSide && apart(left, right, n);
    const PerLane<float*> laneOut{ direct ? left : laneOutput[0].data(), direct ? right : laneOutput[1].data() };
    // Each lane's sum, and what its voicing takes (made in place).
    const auto sumLane = [&](int l)
    {
        recombineLane(l, laneOut[l], n);
        const VrelLaneProgramAnalysis& analysis = programAnalysis[l];
        const BandSettings& mid = usableSettings[1][l];
        return VrelLaneOutputVoicing::LaneBlock{ laneOut[l],
                                                 { mid.attack, mid.release, mid.ratio, mid.thresholdDb,
                                                   mid.makeupDb, analysis.analysed, analysis.mediumCrest,
                                                   analysis.highCrest, analysis.lowCrest },
                                                 laneActiveTime[l].data(),
                                                 laneSilenceReset[l].data(),
                                                 anyReset[l] };
    };
    static_assert(kLanes == 2);
    std::array<VrelLaneOutputVoicing::LaneBlock, kLanes> voicingBlock{ sumLane(0), sumLane(1) };
    voicing.process(voicingBlock, n);

    if (direct)
        return;
    const float* outA = laneOut[0];
    const float* outB = laneOut[1];
    if (midSide)
    {
        for (int i = 0; i < n; ++i)
        {
            const float a = outA[i];
            const float b = outB[i];
            left[i] = a + b;
            right[i] = a - b;
        }
    }
    else
    {
        copySamples(outA, left, n);
        copySamples(outB, right, n);
    }
}

void VrelMultibandLaneCompressor::formLanes(const float* left, const float* right, float* laneA, float* laneB,
                                            int n) const noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float l = left[i];
        const float r = right[i];
        laneA[i] = (l + r) * 0.5f;
        laneB[i] = (l - r) * 0.5f;
    }
}

void VrelMultibandLaneCompressor::splitLane(int lane, const float* audio, const float* detector,
                                            int n) noexcept
{
    const Dezipper::Target target{ Dezipper::Mode::ThreeBand,
                                   static_cast<float>(lowMidHz[lane]),
                                   static_cast<float>(midHighHz[lane]),
                                   { 20.0f, 20000.0f, 250.0f, 2500.0f } };
    const Dezipper::Block block{ audio,
                                 detector,
                                 bandDry[0][lane].data(),
                                 bandDry[1][lane].data(),
                                 bandDry[2][lane].data(),
                                 bandDetector[0][lane].data(),
                                 bandDetector[1][lane].data(),
                                 bandDetector[2][lane].data(),
                                 n };
    crossovers[lane].processBlock(target, block);

    // A lone active band takes the lane unsplit.
    const bool lowNeutral = usableNeutral[0][lane];
    const bool midNeutral = usableNeutral[1][lane];
    const bool highNeutral = usableNeutral[2][lane];
    const double lowMid = lowMidHz[lane];
    const double midHigh = midHighHz[lane];
    int lone = -1;
    if (midNeutral && highNeutral && lowMid >= kShortcutLowEdgeHz && midHigh >= kShortcutHighEdgeHz)
        lone = 0;
    else if (lowNeutral && highNeutral && lowMid <= kShortcutLowestEdgeHz && midHigh >= kShortcutHighEdgeHz)
        lone = 1;
    else if (lowNeutral && midNeutral && lowMid <= kShortcutLowestEdgeHz && midHigh <= kShortcutHighestEdgeHz)
        lone = 2;
    if (lone < 0)
        return;
    for (int b = 0; b < kBands; ++b)
    {
        if (b == lone)
        {
            copySamples(audio, bandDry[b][lane].data(), n);
            copySamples(detector, bandDetector[b][lane].data(), n);
        }
        else
        {
            zeroSamples(bandDry[b][lane].data(), n);
            zeroSamples(bandDetector[b][lane].data(), n);
        }
    }
}

void VrelMultibandLaneCompressor::recombineLane(int lane, float* out, int n) noexcept
{
    // A smoother holding its target's bits stays there (target + 0 x coefficient lands on the
    // target): the gains and mixes are then constants of the block. (Compared as bits: a -0 that
    // smooths towards +0 would land on +0.)
    const auto same = [](float a, float b)
    { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); };
    bool settled = true;
#pragma GCC unroll 3
    for (int b = 0; b < kBands; ++b)
        settled = settled && same(smoothedOutputGain[b][lane], usableSettings[b][lane].outputGain) &&
                  same(smoothedMix[b][lane], usableSettings[b][lane].mix);
    if (settled)
    {
        // The smoothers keep their values.
        static_assert(kBands == 3);
        const std::array<const float*, 3> wet{ bandAudio[0][lane].data(), bandAudio[1][lane].data(),
                                               bandAudio[2][lane].data() };
        const std::array<const float*, 3> dry{ bandDry[0][lane].data(), bandDry[1][lane].data(),
                                               bandDry[2][lane].data() };
        const std::array<float, 3> gain{ smoothedOutputGain[0][lane], smoothedOutputGain[1][lane],
                                         smoothedOutputGain[2][lane] };
        const std::array<float, 3> mix{ smoothedMix[0][lane], smoothedMix[1][lane], smoothedMix[2][lane] };
        if (mix[0] < 1.0f || mix[1] < 1.0f || mix[2] < 1.0f)
            sumSettledBands<true>(wet, dry, gain, mix, out, n);
        else
            sumSettledBands<false>(wet, dry, gain, mix, out, n);
        return;
    }

    std::array<float, kBands> gainTarget;
    std::array<float, kBands> mixTarget;
    std::array<float, kBands> gain;
    std::array<float, kBands> mix;
    std::array<const float*, kBands> wet;
    std::array<const float*, kBands> dry;
    for (int b = 0; b < kBands; ++b)
    {
        const BandSettings& s = usableSettings[b][lane];
        gainTarget[b] = s.outputGain;
        mixTarget[b] = s.mix;
        gain[b] = smoothedOutputGain[b][lane];
        mix[b] = smoothedMix[b][lane];
        wet[b] = bandAudio[b][lane].data();
        dry[b] = bandDry[b][lane].data();
    }
    const float coefficient = outputSmoothingCoefficient;
    // Sample j of the bands with the gains and mixes reached: mix, then the weighted sum.
    const auto bandSum = [&](int j)
    {
        std::array<float, kBands> c{};
        for (int b = 0; b < kBands; ++b)
        {
            c[b] = wet[b][j];
            if (mix[b] < 1.0f)
                c[b] = dry[b][j] + (c[b] - dry[b][j]) * mix[b];
        }
        return gain[2] * c[2] + gain[1] * c[1] + gain[0] * c[0];
    };
    for (int j = 0; j < n; ++j)
    {
        for (int b = 0; b < kBands; ++b)
        {
            gain[b] = settle(gain[b], gainTarget[b], coefficient);
            mix[b] = settle(mix[b], mixTarget[b], coefficient);
        }
        out[j] = bandSum(j);
    }
    for (int b = 0; b < kBands; ++b)
    {
        smoothedOutputGain[b][lane] = gain[b];
        smoothedMix[b][lane] = mix[b];
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
