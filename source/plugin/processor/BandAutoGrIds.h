#pragma once

#include "parameters/VrelParameterIds.h"

#include <array>
#include <string_view>

namespace tarvesh::dunmeresaucebuscomp::detail
{
/// The five parameter ids of one band of one lane that automatic gain-reduction targeting
/// reads and writes.
struct BandAutoGrIds
{
    std::string_view thresholdDb;
    std::string_view makeupDb;
    std::string_view ratio;
    std::string_view targetGrDb;
    std::string_view autoGr;
};

/// The ids of a band: band 0 low, 2 or more high, anything else mid; lane 1 B, anything else A.
constexpr BandAutoGrIds bandParameterIds(int lane, int band) noexcept
{
    namespace ids = param_ids;
    constexpr std::array<std::array<BandAutoGrIds, 3>, 2> kIds{ {
        { {
            { ids::bandLowAThresholdDb, ids::bandLowAMakeupDb, ids::bandLowARatio, ids::bandLowATargetGrDb,
              ids::bandLowAAutoGr },
            { ids::bandMidAThresholdDb, ids::bandMidAMakeupDb, ids::bandMidARatio, ids::bandMidATargetGrDb,
              ids::bandMidAAutoGr },
            { ids::bandHighAThresholdDb, ids::bandHighAMakeupDb, ids::bandHighARatio,
              ids::bandHighATargetGrDb, ids::bandHighAAutoGr },
        } },
        { {
            { ids::bandLowBThresholdDb, ids::bandLowBMakeupDb, ids::bandLowBRatio, ids::bandLowBTargetGrDb,
              ids::bandLowBAutoGr },
            { ids::bandMidBThresholdDb, ids::bandMidBMakeupDb, ids::bandMidBRatio, ids::bandMidBTargetGrDb,
              ids::bandMidBAutoGr },
            { ids::bandHighBThresholdDb, ids::bandHighBMakeupDb, ids::bandHighBRatio,
              ids::bandHighBTargetGrDb, ids::bandHighBAutoGr },
        } },
    } };
    const int laneIndex = lane == 1 ? 1 : 0;
    const int bandIndex = band == 0 ? 0 : (band >= 2 ? 2 : 1);
    return kIds[static_cast<std::size_t>(laneIndex)][static_cast<std::size_t>(bandIndex)];
}
} // namespace tarvesh::dunmeresaucebuscomp::detail
