#pragma once

#include <array>

namespace tarvesh::dunmeresaucebuscomp
{
/// The metering stage's level picture of the last block. Levels in dBFS (-160 for silence),
/// gain reduction in dB (0 or more). Plain value.
struct MeterSnapshot
{
    float inputPeakDb = -160.0f;
    float outputPeakDb = -160.0f;
    float inputRmsDb = -160.0f;
    float outputRmsDb = -160.0f;
    std::array<float, 2> channelInputPeakDb{ -160.0f, -160.0f };  ///< channel 1, channel 2
    std::array<float, 2> channelOutputPeakDb{ -160.0f, -160.0f }; ///< channel 1, channel 2
    std::array<float, 2> laneInputRmsDb{ -160.0f, -160.0f };      ///< lane A, lane B
    std::array<float, 2> laneOutputRmsDb{ -160.0f, -160.0f };     ///< lane A, lane B
    float sidechainLevelDb = -160.0f;
    float gainReductionDb = 0.0f; ///< at the block's last sample
    bool outputClipped = false;   ///< latched until the meters are reset
    bool safetyActive = false;

    friend bool operator==(const MeterSnapshot&, const MeterSnapshot&) = default;
};
} // namespace tarvesh::dunmeresaucebuscomp
