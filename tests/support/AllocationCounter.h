#pragma once

#include <cstddef>

// Counts heap allocations (malloc, calloc, realloc, aligned allocations and every operator new,
// which allocates through malloc) made by one thread. Link AllocationCounter.cpp into a test
// executable to use it; it replaces the C allocator's entry points of that executable, so it
// cannot be combined with a sanitizer's allocator.
namespace tarvesh::test_support
{
/// Counts the calling thread's allocations from construction until destruction.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter(const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator=(const ScopedAllocationCounter&) = delete;

    /// Allocations counted so far.
    std::size_t count() const noexcept;

private:
    std::size_t* previous;
    std::size_t allocations = 0;
};
} // namespace tarvesh::test_support
