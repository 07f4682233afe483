/*
 * Builds a looping stereo test signal and keeps one copy of it for the whole process. Seeded white
 * noise is split into one shared stream and one stream per channel, pinked per channel, shaped by
 * a slow level swing, and scaled to a fixed RMS. The work is done in double-precision local
 * buffers, and the float members are filled only once the gain is known. shared() hands out the
 * single instance.
 */
#include "support/PinkNoiseProgramme.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tarvesh::dunmeresaucebuscomp::bench
{
namespace
{
// Four seconds is exactly one period of the 0.25 Hz swing, so the level joins up where the loop
// wraps.
constexpr int kSignalSeconds = 4;
constexpr double kTargetRmsDb = -14.0;
constexpr double kModulationDepthDb = 3.0;
constexpr double kModulationHz = 0.25;

/// Paul Kellett's refined pink filter.
struct PinkFilter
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
};
} // namespace

PinkNoiseProgramme::PinkNoiseProgramme()
{
    const int n = static_cast<int>(kProgrammeRate) * kSignalSeconds;
    std::uint32_t seed = 0x2545f491u;
    const auto white = [&seed]
    {
        // This is a 32-bit linear congruential step that wraps modulo 2^32. Read as signed and
        // divided by 2^31, it lands in [-1, 1); for example, a seed of 0x80000000 gives -1.0.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(static_cast<std::int32_t>(seed)) / 2147483648.0;
    };
    PinkFilter pinkLeft;
    PinkFilter pinkRight;

    std::vector<double> l(static_cast<std::size_t>(n));
    std::vector<double> r(static_cast<std::size_t>(n));
    double sumSquares = 0.0;
    for (std::size_t i = 0; i < l.size(); ++i)
    {
        const double common = white();
        const double t = static_cast<double>(i) / kProgrammeRate;
        const double level =
            std::pow(10.0, kModulationDepthDb * std::sin(2.0 * std::numbers::pi * kModulationHz * t) / 20.0);
        l[i] = level * pinkLeft.next(0.7 * common + 0.3 * white());
        r[i] = level * pinkRight.next(0.7 * common + 0.3 * white());
        sumSquares += 0.5 * (l[i] * l[i] + r[i] * r[i]);
    }
    // The gain scales the mean square of both channels together. If the raw RMS were 0.5, the gain
    // would be 0.1995 / 0.5 ≈ 0.399, which brings the signal to -14 dBFS.
    const double gain = std::pow(10.0, kTargetRmsDb / 20.0) / std::sqrt(sumSquares / n);
    left.resize(l.size());
    right.resize(r.size());
    for (std::size_t i = 0; i < l.size(); ++i)
    {
        left[i] = static_cast<float>(l[i] * gain);
        right[i] = static_cast<float>(r[i] * gain);
    }
}

const PinkNoiseProgramme& PinkNoiseProgramme::shared()
{
    // A function-local static is initialised on the first call, under the language's thread-safe
    // guard.
    static const PinkNoiseProgramme programme;
    return programme;
}
} // namespace tarvesh::dunmeresaucebuscomp::bench
