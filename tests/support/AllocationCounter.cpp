#include "support/AllocationCounter.h"

#include <cstddef>

// glibc's own allocator under its exported internal names; the replacements below count, then
// forward to it.
extern "C"
{
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace
{
/// The counter of the calling thread's innermost ScopedAllocationCounter, or null.
thread_local std::size_t* activeCounter = nullptr;

void countOne() noexcept
{
    if (activeCounter != nullptr)
        ++*activeCounter;
}
} // namespace

extern "C"
{
void* malloc(std::size_t size)
{
    countOne();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    countOne();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size)
{
    countOne();
    return __libc_realloc(pointer, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    countOne();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    countOne();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    countOne();
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    *result = __libc_memalign(alignment, size);
    return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
}
}

namespace tarvesh::test_support
{
ScopedAllocationCounter::ScopedAllocationCounter() noexcept : previous(activeCounter)
{
    activeCounter = &allocations;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    activeCounter = previous;
}

std::size_t ScopedAllocationCounter::count() const noexcept
{
    return allocations;
}
} // namespace tarvesh::test_support
