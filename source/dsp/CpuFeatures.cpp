#include "dsp/CpuFeatures.h"

#include <atomic>

namespace tarvesh::dsp
{
namespace
{
// The processor check asks cpuid (libgcc also checks that the OS saves the wide registers).
// The answer never changes, so it is cached in an atomic rather than a function-local static,
// whose first-call guard could take a lock on the audio thread; a race only repeats the check.
bool machineHasAvx2() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static std::atomic<int> cached{-1};
    int known = cached.load(std::memory_order_relaxed);
    if (known < 0)
    {
        __builtin_cpu_init(); // safe to repeat; needed if asked before static constructors ran
        known = (__builtin_cpu_supports("avx") != 0 && __builtin_cpu_supports("avx2") != 0) ? 1 : 0;
        cached.store(known, std::memory_order_relaxed);
    }
    return known == 1;
#else
    return false;
#endif
}

std::atomic<bool> wideVectorsAllowed{true};
} // namespace

bool wideVectorsAvailable() noexcept
{
    return wideVectorsAllowed.load(std::memory_order_relaxed) && machineHasAvx2();
}

bool allowWideVectors(bool allowed) noexcept
{
    return wideVectorsAllowed.exchange(allowed, std::memory_order_relaxed);
}
} // namespace tarvesh::dsp
