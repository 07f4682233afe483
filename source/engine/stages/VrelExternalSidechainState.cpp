#include "engine/stages/VrelExternalSidechainState.h"

namespace tarvesh::dunmeresaucebuscomp
{
void VrelExternalSidechainState::setSelectedSource(DetectorSource source) noexcept
{
    externalSelected = sanitize(source) == DetectorSource::External;
}

void VrelExternalSidechainState::setHostBusState(bool enabled, bool hasChannels) noexcept
{
    hostBusEnabled = enabled;
    hostBusHasChannels = hasChannels;
}

ExternalSidechainBlockState VrelExternalSidechainState::beginBlock(bool blockHasSidechain) const noexcept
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

void VrelExternalSidechainState::reset() noexcept
{
    externalSelected = false;
    hostBusEnabled = false;
    hostBusHasChannels = false;
}

DetectorSource VrelExternalSidechainState::sanitize(DetectorSource source) noexcept
{
    return source == DetectorSource::External ? DetectorSource::External : DetectorSource::Internal;
}
} // namespace tarvesh::dunmeresaucebuscomp
