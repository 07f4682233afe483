/*
 * Stores the selected detector source and the host bus flags that beginBlock combines for each
 * block; sanitize turns any value other than External into Internal.
 */
#include "engine/stages/VrelExternalSidechainState.h"

namespace tarvesh::dunmeresaucebuscomp
{
void VrelExternalSidechainState::setSelectedSource(DetectorSource source) noexcept
{
    externalSelected = sanitize(source) == DetectorSource::External;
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
