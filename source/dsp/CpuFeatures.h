#pragma once

#include <atomic>

namespace tarvesh::dsp
{
namespace detail
{
/// Which wider kernels may run, as the two questions below answer it: 0 none, 1 the AVX2
/// builds, 2 also the AVX-512 builds; -1 until worked out (again after a switch changed).
/// Kernels ask it many times a block, so the answer is one relaxed load.
inline std::atomic<int> vectorTier{ -1 };

/// Works the tier out from the machine and the process's switches and caches it.
int findVectorTier() noexcept;

inline int vectorTierNow() noexcept
{
    const int tier = vectorTier.load(std::memory_order_relaxed);
    return tier >= 0 ? tier : findVectorTier();
}
} // namespace detail

/// Whether the wider (256-bit AVX2) versions of the vector kernels may run on this machine: the
/// processor and the operating system support AVX2, and the process has not turned them off.
/// Kernels check it where they choose their path (prepare or the start of a block); both
/// paths perform the same float operations, so the output does not depend on the answer.
/// Any thread; one relaxed atomic load after the first call, no system call.
inline bool wideVectorsAvailable() noexcept
{
    return detail::vectorTierNow() >= 1;
}

/// Turns the wider kernels off (false) or back on where the machine has them (true), for the
/// whole process, and returns the previous setting. Meant for tests that prove both paths give
/// identical output; takes effect the next time a kernel chooses its path. Any thread.
bool allowWideVectors(bool allowed) noexcept;

/// Whether the wider kernels may also be built for AVX-512 on their 256-bit vectors (AVX-512F,
/// VL, DQ and BW: 32 vector registers, mask registers, three-way logic; still no 512-bit
/// vector): wideVectorsAvailable() says yes, the processor and the operating system support
/// those extensions (the OS saves the mask and upper registers), and the process has not turned
/// them off. Such a tier performs the same float operations as the AVX2 one, so the output
/// does not depend on the answer. Any thread; one relaxed atomic load after the first call, no
/// system call.
inline bool wideMaskVectorsAvailable() noexcept
{
    return detail::vectorTierNow() >= 2;
}

/// Turns the AVX-512 builds of the wider kernels off (false: they run their plain AVX2 builds)
/// or back on where the machine has them (true), for the whole process, and returns the
/// previous setting. Meant for tests and benchmarks that compare the tiers; takes effect the
/// next time a kernel chooses its path. Any thread.
bool allowWideMaskVectors(bool allowed) noexcept;
} // namespace tarvesh::dsp
