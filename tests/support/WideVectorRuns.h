#pragma once

#include "dsp/CpuFeatures.h"

#include <utility>

// Runs of one computation with the wider vector kernels turned off and on, for tests that prove
// both paths give the same bits.
namespace tarvesh::test_support
{
/// What a computation gave with the four-lane kernels and with the wide ones (when the machine
/// has them: otherwise `wideRan` is false and `wide` repeats the four-lane run).
template <typename Result>
struct WideVectorRuns
{
    Result narrow;
    Result wide;
    bool wideRan = false;
};

/// Calls compute() with the wide kernels turned off, then with them allowed again.
template <typename Compute>
auto narrowAndWide(Compute&& compute)
{
    tarvesh::dsp::allowWideVectors(false);
    auto narrow = compute();
    tarvesh::dsp::allowWideVectors(true);
    const bool wideRan = tarvesh::dsp::wideVectorsAvailable();
    auto wide = compute();
    return WideVectorRuns<decltype(narrow)>{ std::move(narrow), std::move(wide), wideRan };
}
} // namespace tarvesh::test_support
