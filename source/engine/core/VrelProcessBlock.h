#pragma once

namespace tarvesh::dunmeresaucebuscomp
{
/// One host block as the engine receives it: the main channels, processed in place, and the
/// sidechain channels when the host gives a sidechain. Plain value; the engine reads it through a
/// reference (no copy per call).
struct VrelProcessBlock
{
    float* const* mainChannels = nullptr;            ///< 1 or 2 channels, processed in place
    const float* const* sidechainChannels = nullptr; ///< null when the host gives no sidechain
    int mainChannelCount = 0;                        ///< 1 or 2
    int sidechainChannelCount = 0;                   ///< 0 without a sidechain, else 1 or 2
    int numSamples = 0;                              ///< samples per channel in this block
};
} // namespace tarvesh::dunmeresaucebuscomp
