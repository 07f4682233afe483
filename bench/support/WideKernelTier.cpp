/*
 * Folds the two kernel-availability answers into one number, asking the AVX-512 question first
 * because a yes there implies AVX2.
 */
#include "support/WideKernelTier.h"

#include "dsp/CpuFeatures.h"

namespace tarvesh::dunmeresaucebuscomp::bench
{
double wideKernelTier() noexcept
{
    if (tarvesh::dsp::wideMaskVectorsAvailable())
        return 2.0;
    return tarvesh::dsp::wideVectorsAvailable() ? 1.0 : 0.0;
}
} // namespace tarvesh::dunmeresaucebuscomp::bench
