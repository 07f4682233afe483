#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

// Steady-state sine measurements for filter tests: a sine goes in, the level that comes out
// is compared with the level that went in.
namespace tarvesh::test_support
{
/// n samples of amplitude * sin(2 pi hz t) at rate, starting at phase 0.
inline std::vector<float> makeSine(double hz, double rate, int n, double amplitude = 0.5)
{
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate));
    return out;
}

/// RMS of v[begin, end).
inline double rms(const std::vector<float>& v, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

inline double toDb(double gain)
{
    return 20.0 * std::log10(gain);
}

/// Length of the settling part and of the measured part for a sine of hz: the measurement
/// covers a whole number of periods so the RMS of a sine is exact.
struct SineWindow
{
    int settle = 0;
    int measure = 0;
};

inline SineWindow sineWindow(double hz, double rate, double settleSeconds = 0.25, double measureSeconds = 0.1)
{
    const double period = rate / hz;
    const double periods = std::ceil(measureSeconds * rate / period);
    // Rounded to whole samples the window holds the periods to within half a sample.
    return { static_cast<int>(settleSeconds * rate), static_cast<int>(std::lround(periods * period)) };
}

/// Gain in dB of a per-sample process (float -> float) for a sine of hz at rate, measured
/// after the settle time.
template <class Process>
double sineGainDb(Process&& process, double hz, double rate, double settleSeconds = 0.25)
{
    const SineWindow w = sineWindow(hz, rate, settleSeconds);
    const int n = w.settle + w.measure;
    const std::vector<float> in = makeSine(hz, rate, n);
    std::vector<float> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = process(in[i]);
    const auto begin = static_cast<std::size_t>(w.settle);
    return toDb(rms(out, begin, in.size()) / rms(in, begin, in.size()));
}
} // namespace tarvesh::test_support
