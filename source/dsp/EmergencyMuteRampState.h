#pragma once

#include <cstdint>

namespace tarvesh::dsp
{
/// Phase of an emergency mute: a fade-out, a muted hold and a fade-in, or none.
enum class EmergencyMuteRampState : std::uint8_t
{
    Idle = 0,
    FadeOut = 1,
    MutedHold = 2,
    FadeIn = 3,
};

/// The phase a trigger asks an emergency mute to start from (always FadeOut in practice).
using EmergencyMutePhase = EmergencyMuteRampState;
} // namespace tarvesh::dsp
