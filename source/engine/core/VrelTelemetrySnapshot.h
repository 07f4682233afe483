#pragma once

#include "engine/core/RuntimeRoute.h"

#include <array>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// The engine's meter and state picture of one block, as readers receive it. Levels in dBFS,
/// gain reduction in dB (0 or more). The defaults are the reset picture, shown whenever nothing
/// has been measured. Plain value, copied whole.
struct VrelTelemetrySnapshot
{
    float inputPeakDb = -160.0f;  ///< after the input trim
    float outputPeakDb = -160.0f; ///< the host output after the output safety pass
    float inputRmsDb = -160.0f;
    float outputRmsDb = -160.0f;
    std::array<float, 2> channelInputPeakDb{ -160.0f, -160.0f };  ///< channel 1, channel 2
    std::array<float, 2> channelOutputPeakDb{ -160.0f, -160.0f }; ///< channel 1, channel 2
    std::array<float, 2> laneInputRmsDb{ -160.0f, -160.0f };      ///< lane A, lane B (mid, side in M/S)
    std::array<float, 2> laneOutputRmsDb{ -160.0f, -160.0f };     ///< lane A, lane B
    float gainReductionDb = 0.0f;
    float sidechainLevelDb = -160.0f; ///< the filtered detector feed
    bool outputClipped = false;       ///< latched until the meters are reset
    bool safetyActive = false;        ///< the emergency mute ran after the block's output pass
    bool externalSidechainMissing = false;
    bool stateMissingParameters = false;
    std::uint8_t qualityCode = 0;                                                ///< 0..3
    std::uint8_t detectorSourceCode = 0;                                         ///< 0..1
    std::uint8_t channelModeCode = 0;                                            ///< 0..3
    std::uint8_t colorModeCode = 0;                                              ///< 0..3
    std::uint8_t routeCode = static_cast<std::uint8_t>(RuntimeRoute::Processed); ///< RuntimeRoute, 0..6

    friend bool operator==(const VrelTelemetrySnapshot&, const VrelTelemetrySnapshot&) = default;
};
} // namespace tarvesh::dunmeresaucebuscomp
