/*
 * Checks the record that VrelExternalSidechainState::beginBlock builds from three inputs: the
 * selected detector source, the host bus state and whether the block carries sidechain audio. The
 * setters are called before beginBlock. Its result echoes all three inputs alongside the derived
 * use and missing flags.
 */
#include "engine/stages/VrelExternalSidechainState.h"

#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
TEST(VrelExternalSidechainState, BlockStateFollowsSelectionBusAndBlock)
{
    struct Case
    {
        const char* name;
        DetectorSource source;
        bool busEnabled;
        bool busHasChannels;
        bool blockHasSidechain;
        bool useExternal;
        bool missing;
    };
    // External audio is used only when External is selected, the bus is enabled with channels and
    // the block has a sidechain. A selected but unavailable source sets both missing flags, while
    // Internal never reports missing, even with no bus at all.
    const Case cases[] = {
        { "external with a sidechain", DetectorSource::External, true, true, true, true, false },
        { "external, bus present, block without", DetectorSource::External, true, true, false, false, true },
        { "external, bus disabled", DetectorSource::External, false, true, true, false, true },
        { "external, bus without channels", DetectorSource::External, true, false, true, false, true },
        { "internal with a sidechain", DetectorSource::Internal, true, true, true, false, false },
        { "internal without a sidechain", DetectorSource::Internal, false, false, false, false, false },
        { "unknown code counts as internal", static_cast<DetectorSource>(3), true, true, true, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelExternalSidechainState state;
        state.setSelectedSource(c.source);
        state.setHostBusState(c.busEnabled, c.busHasChannels);
        const ExternalSidechainBlockState block = state.beginBlock(c.blockHasSidechain);
        EXPECT_EQ(block.useExternal, c.useExternal);
        EXPECT_EQ(block.externalMissing, c.missing);
        EXPECT_EQ(block.externalMissingReported, c.missing);
        EXPECT_EQ(block.externalSelected, c.source == DetectorSource::External);
        EXPECT_EQ(block.hostBusEnabled, c.busEnabled);
        EXPECT_EQ(block.hostBusHasChannels, c.busHasChannels);
        EXPECT_EQ(block.blockHasSidechain, c.blockHasSidechain);
    }
}

TEST(VrelExternalSidechainState, ResetSelectsInternalWithoutBus)
{
    VrelExternalSidechainState state;
    state.setSelectedSource(DetectorSource::External);
    state.setHostBusState(true, true);
    // reset must drop both the External selection and the bus state, so a block that does carry
    // sidechain audio still stays internal.
    state.reset();
    const ExternalSidechainBlockState block = state.beginBlock(true);
    EXPECT_FALSE(block.externalSelected);
    EXPECT_FALSE(block.hostBusEnabled);
    EXPECT_FALSE(block.hostBusHasChannels);
    EXPECT_FALSE(block.useExternal);
    EXPECT_FALSE(block.externalMissing);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
