#pragma once

#include <cstdint>

namespace tarvesh::metering
{
/// What a LevelAndGainReductionMeterCore publishes, copied whole from one publication. Levels in
/// dBFS, gain reduction in dB (0 or more). The defaults are the values of a fresh core.
struct MeterCoreSnapshot
{
    float inputPeakDb = -160.0f;
    float inputRmsDb = -160.0f;
    float outputPeakDb = -160.0f;
    float outputRmsDb = -160.0f;
    float gainReductionDb = 0.0f;
    float sidechainLevelDb = -160.0f;
    float transferInputDb = -160.0f;
    float transferOutputDb = -160.0f;
    bool clipped = false;
    std::uint64_t grHistoryWriteCount = 0;
    std::uint64_t detectorTraceWriteCount = 0;
    std::uint64_t totalSamples = 0;

    friend bool operator==(const MeterCoreSnapshot&, const MeterCoreSnapshot&) = default;
};
} // namespace tarvesh::metering
