#pragma once

namespace tarvesh::dunmeresaucebuscomp
{
/// The per-sample gain reduction the whole path applied, from the reference signal and the
/// processed signal. Stateless; audio thread (no allocation).
class VrelGainReductionTrace
{
public:
    /// For each of n samples: the larger channel ratio |reference| / |work| over the channels (1
    /// or 2) whose two magnitudes both exceed `floor` (0 when none does), and its reduction
    /// g = 20 log10(ratio) when the ratio exceeds 1, else 0; reductionDb gets g and gainDb -g,
    /// or 0 and -0 when g is not a finite value >= 0. Channel 1 is read only when channelCount
    /// is 2. reductionDb and gainDb hold n values each.
    /// With exactLogs the log is libm's; without, VrelFastMath's approximation: within 1e-4 dB of
    /// libm's up to 120 dB and 2.5e-4 dB beyond (a ratio it puts at or below 0 dB reads 0 and -0).
    static void build(const float* reference0, const float* reference1, const float* work0, const float* work1,
                      int channelCount, int n, float floor, float* reductionDb, float* gainDb,
                      bool exactLogs) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp
