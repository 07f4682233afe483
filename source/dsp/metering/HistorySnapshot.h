#pragma once

#include "dsp/metering/HistoryBin.h"

#include <cstdint>
#include <vector>

namespace tarvesh::metering
{
/// A copy of a whole history ring: one bin per ring slot in slot order (slot = write count
/// modulo capacity), the number of bins ever written and the samples seen. For non-audio threads.
struct HistorySnapshot
{
    std::vector<HistoryBin> bins;
    std::uint64_t writeCount = 0;
    std::uint64_t totalSamples = 0;
};
} // namespace tarvesh::metering
