#pragma once

#include <cstdint>

// Counts heap allocations and mutex locks of every thread while counting is on, through
// replacements of the C allocator and of the pthread lock calls that are linked into the test
// executable that holds AllocationAndLockCounter.cpp (and only there).
namespace tarvesh::dunmeresaucebuscomp::test_support
{
struct AllocationAndLockCounts
{
    std::int64_t allocations = 0; ///< malloc, calloc, realloc and the aligned forms (operator new uses them)
    std::int64_t frees = 0;
    std::int64_t locks = 0; ///< pthread mutex and read/write lock acquisitions, tries included
};

/// Zeroes the counts and starts counting.
void startCounting() noexcept;

/// Stops counting and returns what was counted since startCounting.
AllocationAndLockCounts stopCounting() noexcept;
} // namespace tarvesh::dunmeresaucebuscomp::test_support
