#pragma once

#include "engine/core/VrelProcessBlock.h"
#include "support/TestSupportNamespaces.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

// Host-shaped blocks for whole-engine tests: signals are built whole, cut into blocks the way a
// host would deliver them, run through an engine (VrelPluginCore or VrelSignalPath) in place and
// measured afterwards.
namespace tarvesh::dunmeresaucebuscomp::test_support
{
/// One or two channels of equal length.
struct Signal
{
    std::vector<std::vector<float>> channels;

    int channelCount() const noexcept { return static_cast<int>(channels.size()); }
    int length() const noexcept { return channels.empty() ? 0 : static_cast<int>(channels[0].size()); }
};

/// A sine of amplitude (linear) on every channel; phase 0.3 rad so the first sample is not 0.
inline Signal sineSignal(double hz, double amplitude, int n, int channels = 2, double rate = 48000.0)
{
    Signal s;
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate + 0.3));
    s.channels.assign(static_cast<std::size_t>(channels), x);
    return s;
}

/// n samples of silence on every channel.
inline Signal silentSignal(int n, int channels = 2)
{
    Signal s;
    s.channels.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(n), 0.0f));
    return s;
}

/// Deterministic white noise of the given peak, a different sequence per channel.
inline Signal noiseSignal(std::uint32_t seed, double peak, int n, int channels = 2)
{
    Signal s;
    for (int c = 0; c < channels; ++c)
    {
        std::vector<float> x(static_cast<std::size_t>(n));
        std::uint32_t state = seed + 0x9e3779b9u * static_cast<std::uint32_t>(c + 1);
        for (float& v : x)
        {
            state = state * 1664525u + 1013904223u;
            v = static_cast<float>(peak * (static_cast<double>(state) / 2147483648.0 - 1.0));
        }
        s.channels.push_back(std::move(x));
    }
    return s;
}

/// Runs the signal through the engine in place, in blocks of blockSize samples, with an
/// optional sidechain signal of the same length; returns the processed signal.
template <class Engine>
Signal runBlocks(Engine& engine, Signal audio, int blockSize, const Signal* sidechain = nullptr)
{
    const int n = audio.length();
    for (int start = 0; start < n; start += blockSize)
    {
        const int count = std::min(blockSize, n - start);
        float* main[2] = { nullptr, nullptr };
        for (int c = 0; c < audio.channelCount(); ++c)
            main[c] = audio.channels[static_cast<std::size_t>(c)].data() + start;
        const float* key[2] = { nullptr, nullptr };
        if (sidechain != nullptr)
            for (int c = 0; c < sidechain->channelCount(); ++c)
                key[c] = sidechain->channels[static_cast<std::size_t>(c)].data() + start;
        VrelProcessBlock block{ main, sidechain != nullptr ? key : nullptr, audio.channelCount(),
                                sidechain != nullptr ? sidechain->channelCount() : 0, count };
        engine.process(block);
    }
    return audio;
}

/// RMS level in dBFS of x[begin, end); -300 for silence.
inline double rmsDb(const std::vector<float>& x, int begin, int end)
{
    double sum = 0.0;
    for (int i = begin; i < end; ++i)
        sum += static_cast<double>(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
    const double mean = sum / std::max(1, end - begin);
    return mean > 0.0 ? 10.0 * std::log10(mean) : -300.0;
}

/// Largest magnitude of x[begin, end).
inline float peakOf(const std::vector<float>& x, int begin, int end)
{
    float peak = 0.0f;
    for (int i = begin; i < end; ++i)
        peak = std::max(peak, std::fabs(x[static_cast<std::size_t>(i)]));
    return peak;
}
} // namespace tarvesh::dunmeresaucebuscomp::test_support
