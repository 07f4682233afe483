#pragma once

#include "support/TestSupportNamespaces.h"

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

/// Zeroes the counts and starts counting the calling thread only, so that threads running
/// beside it (a framework's timer thread, say) are not counted. Stop on the same thread.
void startCountingThisThread() noexcept;

/// Stops counting (on every thread, or on the calling thread after startCountingThisThread) and
/// returns what was counted since the start.
AllocationAndLockCounts stopCounting() noexcept;

/// Bytes the process holds in heap blocks (usable sizes) right now, counted at every allocation
/// and free whether counting is on or not; unlike the allocator's own statistics, blocks that
/// it keeps in per-thread caches after a free do not count.
std::int64_t liveHeapBytes() noexcept;
} // namespace tarvesh::dunmeresaucebuscomp::test_support
