#pragma once

#include <cstdint>

namespace tarvesh::metering
{
/// One closed bin of a meter history: the lowest and highest value in dB while it was open,
/// and the sample count at which it closed. Plain value.
struct HistoryBin
{
    float minDb = 0.0f;
    float maxDb = 0.0f;
    std::uint64_t endSample = 0;

    friend bool operator==(const HistoryBin&, const HistoryBin&) = default;
};
} // namespace tarvesh::metering
