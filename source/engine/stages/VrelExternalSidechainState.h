#pragma once

#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// What the detectors listen to: the main signal or the host's sidechain bus.
enum class DetectorSource : std::int32_t
{
    Internal = 0,
    External = 1,
};

/// One block's view of the external sidechain. Plain value.
struct ExternalSidechainBlockState
{
    bool externalSelected = false;
    bool hostBusEnabled = false;
    bool hostBusHasChannels = false;
    bool blockHasSidechain = false;
    bool useExternal = false;             ///< the detectors hear the host's sidechain
    bool externalMissing = false;         ///< external is selected but the host gave no sidechain
    bool externalMissingReported = false; ///< the same as externalMissing, for the telemetry
};

/// Records whether the external detector source is selected and whether the host delivers a
/// sidechain, and from that whether each block uses the external signal or misses it. Plain
/// value; audio thread.
class VrelExternalSidechainState
{
public:
    /// Selects the detector source (anything but External counts as Internal). Audio thread.
    void setSelectedSource(DetectorSource source) noexcept;

    /// Stores whether the host's sidechain bus is enabled and has channels. Audio thread.
    /// (Inline with beginBlock: both run at every block and do next to nothing.)
    void setHostBusState(bool enabled, bool hasChannels) noexcept
    {
        hostBusEnabled = enabled;
        hostBusHasChannels = hasChannels;
    }

    /// The block's state when the block carries a sidechain (or not). Audio thread.
    ExternalSidechainBlockState beginBlock(bool blockHasSidechain) const noexcept
    {
        ExternalSidechainBlockState state;
        state.externalSelected = externalSelected;
        state.hostBusEnabled = hostBusEnabled;
        state.hostBusHasChannels = hostBusHasChannels;
        state.blockHasSidechain = blockHasSidechain;
        if (externalSelected)
        {
            const bool busUsable = hostBusEnabled && hostBusHasChannels;
            state.useExternal = busUsable && blockHasSidechain;
            state.externalMissing = !state.useExternal;
        }
        state.externalMissingReported = state.externalMissing;
        return state;
    }

    /// Internal source, no bus. Message thread while no block is processed.
    void reset() noexcept;

    /// External stays External; every other value becomes Internal.
    static DetectorSource sanitize(DetectorSource source) noexcept;

    bool externalSelected = false;
    bool hostBusEnabled = false;
    bool hostBusHasChannels = false;
};
} // namespace tarvesh::dunmeresaucebuscomp
