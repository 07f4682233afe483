#include "dsp/CpuFeatures.h"

#include <atomic>

namespace tarvesh::dsp
{
namespace
{
// The processor check asks cpuid once (libgcc also checks that the OS saves the wide
// registers); the answer never changes while the process runs.
bool machineHasAvx2() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool hasAvx2 =
        __builtin_cpu_supports("avx") != 0 && __builtin_cpu_supports("avx2") != 0;
    return hasAvx2;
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

void allowWideVectors(bool allowed) noexcept
{
    wideVectorsAllowed.store(allowed, std::memory_order_relaxed);
}
} // namespace tarvesh::dsp
