#include "dsp/CpuFeatures.h"

#include <atomic>

namespace tarvesh::dsp
{
namespace
{
// The processor checks ask cpuid (libgcc also checks that the OS saves the registers they
// need). The answers never change, so each is cached in an atomic rather than a function-local
// static, whose first-call guard could take a lock on the audio thread; a race only repeats the
// check.
template <typename Ask>
bool cachedMachineAnswer(std::atomic<int>& cached, Ask ask) noexcept
{
    int known = cached.load(std::memory_order_relaxed);
    if (known < 0)
    {
        known = ask() ? 1 : 0;
        cached.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

bool machineHasAvx2() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static std::atomic<int> cached{-1};
    return cachedMachineAnswer(cached,
                               []
                               {
                                   __builtin_cpu_init(); // safe to repeat; needed before static constructors ran
                                   return __builtin_cpu_supports("avx") != 0 && __builtin_cpu_supports("avx2") != 0;
                               });
#else
    return false;
#endif
}

bool machineHasAvx512VlDqBw() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static std::atomic<int> cached{-1};
    return cachedMachineAnswer(cached,
                               []
                               {
                                   __builtin_cpu_init();
                                   return __builtin_cpu_supports("avx512f") != 0 &&
                                          __builtin_cpu_supports("avx512vl") != 0 &&
                                          __builtin_cpu_supports("avx512dq") != 0 &&
                                          __builtin_cpu_supports("avx512bw") != 0;
                               });
#else
    return false;
#endif
}

std::atomic<bool> wideVectorsAllowed{true};
std::atomic<bool> wideMaskVectorsAllowed{true};
} // namespace

int detail::findVectorTier() noexcept
{
    // A switch thrown meanwhile by another thread is worked in by going round again. The
    // switches and the tier are ordered as one sequence (seq_cst): with relaxed order the store
    // of a stale tier could land after the tier of the newer switch.
    for (;;)
    {
        const bool wideAllowed = wideVectorsAllowed.load();
        const bool masksAllowed = wideMaskVectorsAllowed.load();
        const bool wide = wideAllowed && machineHasAvx2();
        const bool wideMasks = wide && masksAllowed && machineHasAvx512VlDqBw();
        const int tier = wideMasks ? 2 : (wide ? 1 : 0);
        vectorTier.store(tier);
        if (wideVectorsAllowed.load() == wideAllowed &&
            wideMaskVectorsAllowed.load() == masksAllowed)
            return tier;
    }
}

bool allowWideVectors(bool allowed) noexcept
{
    const bool previous = wideVectorsAllowed.exchange(allowed);
    detail::findVectorTier();
    return previous;
}

bool allowWideMaskVectors(bool allowed) noexcept
{
    const bool previous = wideMaskVectorsAllowed.exchange(allowed);
    detail::findVectorTier();
    return previous;
}
} // namespace tarvesh::dsp
