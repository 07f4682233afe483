#pragma once

#include <vector>

namespace tarvesh::dunmeresaucebuscomp::bench
{
/// The sample rate every whole-engine benchmark runs at.
inline constexpr double kProgrammeRate = 48000.0;

/// Four seconds of deterministic stereo pink noise like a mix bus (white noise through Paul
/// Kellett's refined filter, the two channels partly correlated, a slow +-3 dB level modulation
/// at 0.25 Hz, scaled to -14 dBFS RMS), meant to be looped.
struct PinkNoiseProgramme
{
    std::vector<float> left;
    std::vector<float> right;

    PinkNoiseProgramme();

    /// The one programme of the process, made on first use.
    static const PinkNoiseProgramme& shared();
};
} // namespace tarvesh::dunmeresaucebuscomp::bench
