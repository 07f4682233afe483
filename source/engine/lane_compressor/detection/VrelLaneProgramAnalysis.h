#pragma once

#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// Programme analysis of one lane: classifies the first 100 ms of signal after the lane becomes
/// active by its crest factor (a provisional class from the sign changes of the first 1 ms),
/// counts the time since the lane became active and starts over after 50 ms of digital silence.
/// Plain value; audio thread after prepare.
class VrelLaneProgramAnalysis
{
public:
    /// Window lengths for rate (Hz): W = 100 ms, S = 1 ms, Q = 50 ms, each at least one sample.
    void prepare(double rate) noexcept;

    /// Clears the analysis, the counts and every flag.
    void reset() noexcept;

    /// Analyses n samples of the lane (a non-finite sample counts as 0). For each sample it writes
    /// the active time after that sample to activeTime and whether a silence reset happened at it
    /// to silenceReset (both optional). Returns true when any silence reset happened. Audio thread.
    bool analyse(const float* lane, int n, int* activeTime, std::uint8_t* silenceReset) noexcept;

    int windowSamples = 4800;    ///< W: 100 ms
    int provisionalSamples = 48; ///< S: 1 ms
    int silenceSamples = 2400;   ///< Q: 50 ms

    float peak = 0.0f;
    float previousSample = 0.0f;
    int sampleCount = 0;
    int signChanges = 0;
    int silentRun = 0;
    int activeRun = 0;
    double sumOfSquares = 0.0;
    bool active = false;
    bool analysed = false;
    bool mediumCrest = false;
    bool highCrest = false;
    bool lowCrest = false;

private:
    /// The 100 ms window has been analysed: further active samples only count.
    bool analysisComplete() const noexcept { return sampleCount >= windowSamples; }
    /// True when a sample of the block is below 1e-8 in magnitude or not finite.
    static bool anySilentSample(const float* lane, int n) noexcept;
    void clearAnalysis() noexcept;
    void analyseSample(float sample, float magnitude) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
