#pragma once

#include "parameters/VrelParameterSchema.h"
#include "parameters/VrelParameters.h"
#include "support/TestSupportNamespaces.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp::test_support
{
/// Succeeds when both records hold the same bits in every parameter field and in every band's
/// runtime offsets; otherwise names the first field that differs.
inline ::testing::AssertionResult sameParameters(const VrelParameters& expected, const VrelParameters& actual)
{
    const auto schema = getVrelParameterSchema();
    for (std::size_t row = 0; row < schema.size(); ++row)
    {
        const float e = detail::valueAtRow(expected, row);
        const float a = detail::valueAtRow(actual, row);
        if (std::bit_cast<std::uint32_t>(e) != std::bit_cast<std::uint32_t>(a))
            return ::testing::AssertionFailure() << schema[row].id << ": expected " << e << ", got " << a;
    }
    for (std::size_t i = 0; i < expected.bands.size(); ++i)
    {
        const auto& e = expected.bands[i];
        const auto& a = actual.bands[i];
        if (e.autoMakeupOffsetDb != a.autoMakeupOffsetDb
            || e.autoThresholdOffsetDb != a.autoThresholdOffsetDb)
            return ::testing::AssertionFailure() << "runtime offsets of band record " << i << " differ";
    }
    return ::testing::AssertionSuccess();
}
} // namespace tarvesh::dunmeresaucebuscomp::test_support
