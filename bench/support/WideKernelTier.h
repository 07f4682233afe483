#pragma once

namespace tarvesh::dunmeresaucebuscomp::bench
{
/// Which kernels the engine of this process runs: 0 four lanes, 1 AVX2, 2 AVX-512 (where a
/// kernel has such a build).
double wideKernelTier() noexcept;
} // namespace tarvesh::dunmeresaucebuscomp::bench
