#include "support/AllocationAndLockCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

// glibc's own allocator entry points: the replacements below count, then forward to them.
extern "C"
{
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace
{
std::atomic<bool> counting{ false };
thread_local bool countingThisThread = false; // no allocation: the executable's own TLS block
std::atomic<std::int64_t> allocationCount{ 0 };
std::atomic<std::int64_t> freeCount{ 0 };
std::atomic<std::int64_t> lockCount{ 0 };
std::atomic<std::int64_t> liveBytes{ 0 };

bool isCounting() noexcept
{
    return counting.load(std::memory_order_relaxed) || countingThisThread;
}

void countAllocation() noexcept
{
    if (isCounting())
        allocationCount.fetch_add(1, std::memory_order_relaxed);
}

void* held(void* pointer) noexcept
{
    if (pointer != nullptr)
        liveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(pointer)),
                            std::memory_order_relaxed);
    return pointer;
}

void released(void* pointer) noexcept
{
    if (pointer != nullptr)
        liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(pointer)),
                            std::memory_order_relaxed);
}

void countLock() noexcept
{
    if (isCounting())
        lockCount.fetch_add(1, std::memory_order_relaxed);
}

using LockMutex = int (*)(pthread_mutex_t*);
using LockRw = int (*)(pthread_rwlock_t*);

/// The next definition of a pthread call (glibc's), looked up on first use: a lock may be taken
/// by another static initialiser before this file's own ones run.
template <class Function>
Function nextDefinition(std::atomic<Function>& cached, const char* name) noexcept
{
    Function function = cached.load(std::memory_order_acquire);
    if (function == nullptr)
    {
        function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
        cached.store(function, std::memory_order_release);
    }
    return function;
}

std::atomic<LockMutex> realMutexLock{ nullptr };
std::atomic<LockMutex> realMutexTryLock{ nullptr };
std::atomic<LockRw> realReadLock{ nullptr };
std::atomic<LockRw> realWriteLock{ nullptr };
} // namespace

extern "C"
{
void* malloc(std::size_t size)
{
    countAllocation();
    return held(__libc_malloc(size));
}

void* calloc(std::size_t count, std::size_t size)
{
    countAllocation();
    return held(__libc_calloc(count, size));
}

void* realloc(void* pointer, std::size_t size)
{
    countAllocation();
    const std::size_t before = pointer != nullptr ? malloc_usable_size(pointer) : 0;
    void* moved = __libc_realloc(pointer, size);
    if (moved == nullptr && size != 0)
        return nullptr; // failed: the old block stays
    liveBytes.fetch_sub(static_cast<std::int64_t>(before), std::memory_order_relaxed);
    return held(moved);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    countAllocation();
    return held(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    countAllocation();
    return held(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    countAllocation();
    void* pointer = held(__libc_memalign(alignment, size));
    if (pointer == nullptr)
        return ENOMEM;
    *out = pointer;
    return 0;
}

void free(void* pointer)
{
    if (pointer != nullptr && isCounting())
        freeCount.fetch_add(1, std::memory_order_relaxed);
    released(pointer);
    __libc_free(pointer);
}

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    countLock();
    return nextDefinition(realMutexLock, "pthread_mutex_lock")(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    countLock();
    return nextDefinition(realMutexTryLock, "pthread_mutex_trylock")(mutex);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
    countLock();
    return nextDefinition(realReadLock, "pthread_rwlock_rdlock")(lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
{
    countLock();
    return nextDefinition(realWriteLock, "pthread_rwlock_wrlock")(lock);
}
}

namespace tarvesh::dunmeresaucebuscomp::test_support
{
void startCounting() noexcept
{
    allocationCount.store(0);
    freeCount.store(0);
    lockCount.store(0);
    counting.store(true);
}

void startCountingThisThread() noexcept
{
    allocationCount.store(0);
    freeCount.store(0);
    lockCount.store(0);
    countingThisThread = true;
}

AllocationAndLockCounts stopCounting() noexcept
{
    counting.store(false);
    countingThisThread = false;
    return { allocationCount.load(), freeCount.load(), lockCount.load() };
}

std::int64_t liveHeapBytes() noexcept
{
    return liveBytes.load();
}
} // namespace tarvesh::dunmeresaucebuscomp::test_support
