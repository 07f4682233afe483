#pragma once

#include <cstdint>

namespace tarvesh::metering
{
/// Settings of a LevelAndGainReductionMeterCore. The brackets of each field give its valid
/// range; prepare refuses a config with any field outside it. Plain value.
struct LevelAndGainReductionMeterCoreConfig
{
    double sampleRate = 48000.0;        // Hz, 8000..384000
    double attackMs = 5.0;              // 5..10
    double releaseMs = 1300.0;          // 650..1500
    double grHistorySeconds = 10.0;     // 1..120
    double detectorTraceSeconds = 10.0; // 1..120
    double refreshRateHz = 60.0;        // history bins per second, 15..1000
    std::int32_t channels = 2;          // samples per interleaved frame, 1..8
    std::int32_t sidechainMode = 0;     // 0 smoothed sidechain envelope, 1 per-block peak
    bool reservedFlag = false;          // must be false
};
} // namespace tarvesh::metering
