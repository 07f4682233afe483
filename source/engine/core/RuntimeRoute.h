#pragma once

#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// What the host hears in a block, as reported to the editor.
enum class RuntimeRoute : std::uint8_t
{
    SafetyMute = 0,
    SidechainListen = 1,
    ListenLaneA = 2,
    ListenLaneB = 3,
    Bypass = 4,
    DryOnly = 5,
    Processed = 6,
};
} // namespace tarvesh::dunmeresaucebuscomp
