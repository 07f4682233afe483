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

/// Sets the process-wide switch of the wide kernels for one scope and puts the previous setting
/// back at its end, so a test run with the wide kernels off stays that way.
class WideVectorsScope
{
public:
    explicit WideVectorsScope(bool allowed) noexcept
        : previous(tarvesh::dsp::allowWideVectors(allowed))
    {
    }
    ~WideVectorsScope() { tarvesh::dsp::allowWideVectors(previous); }
    WideVectorsScope(const WideVectorsScope&) = delete;
    WideVectorsScope& operator=(const WideVectorsScope&) = delete;

private:
    bool previous;
};

/// Whether this machine can run the wide kernels at all (whatever the switch says now).
inline bool machineHasWideVectors() noexcept
{
    const WideVectorsScope allowed(true);
    return tarvesh::dsp::wideVectorsAvailable();
}

/// Calls compute() with the wide kernels turned off, then with them allowed.
template <typename Compute>
auto narrowAndWide(Compute&& compute)
{
    auto narrow = [&] { const WideVectorsScope off(false); return compute(); }();
    const WideVectorsScope on(true);
    const bool wideRan = tarvesh::dsp::wideVectorsAvailable();
    auto wide = compute();
    return WideVectorRuns<decltype(narrow)>{ std::move(narrow), std::move(wide), wideRan };
}
} // namespace tarvesh::test_support
