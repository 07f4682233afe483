#pragma once

#include "dsp/CpuFeatures.h"

#include <array>
#include <cstdint>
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

/// Sets one process-wide switch of the vector kernels (allowWideVectors or
/// allowWideMaskVectors) for one scope and puts the previous setting back at its end, so a test
/// run with a switch off stays that way.
template <bool (*kAllow)(bool) noexcept>
class VectorSwitchScope
{
public:
    explicit VectorSwitchScope(bool allowed) noexcept
        : previous(kAllow(allowed))
    {
    }
    ~VectorSwitchScope() { kAllow(previous); }
    VectorSwitchScope(const VectorSwitchScope&) = delete;
    VectorSwitchScope& operator=(const VectorSwitchScope&) = delete;

private:
    bool previous;
};

/// The switch of the wide kernels for one scope.
using WideVectorsScope = VectorSwitchScope<tarvesh::dsp::allowWideVectors>;

/// The switch of the AVX-512 builds of the wide kernels for one scope (the wide kernels' own
/// switch stays as it is).
using WideMaskVectorsScope = VectorSwitchScope<tarvesh::dsp::allowWideMaskVectors>;

/// Whether this machine can run the wide kernels at all (whatever the switch says now).
inline bool machineHasWideVectors() noexcept
{
    const WideVectorsScope allowed(true);
    return tarvesh::dsp::wideVectorsAvailable();
}

/// Whether this machine can run the AVX-512 builds of the wide kernels at all (whatever the
/// switches say now).
inline bool machineHasWideMaskVectors() noexcept
{
    const WideVectorsScope wide(true);
    const WideMaskVectorsScope masks(true);
    return tarvesh::dsp::wideMaskVectorsAvailable();
}

/// The builds of the vector kernels a run may take: the four-lane ones only, the wide ones in
/// their AVX2 build, or the wide ones in their AVX-512 build where a kernel has one.
enum class VectorTier : std::int32_t
{
    FourLanes,
    WideAvx2,
    WideAvx512
};

/// Every tier, narrowest first.
inline constexpr std::array<VectorTier, 3> kVectorTiers{ VectorTier::FourLanes, VectorTier::WideAvx2,
                                                         VectorTier::WideAvx512 };

/// The tier's name, for messages.
inline const char* nameOf(VectorTier tier) noexcept
{
    switch (tier)
    {
    case VectorTier::FourLanes: return "four lanes";
    case VectorTier::WideAvx2: return "wide AVX2";
    case VectorTier::WideAvx512: return "wide AVX-512";
    }
    return "unknown";
}

/// Both switches of the vector kernels set for one tier for one scope (a tier the machine
/// lacks runs the widest it has).
class VectorTierScope
{
public:
    explicit VectorTierScope(VectorTier tier) noexcept
        : wide(tier != VectorTier::FourLanes)
        , masks(tier == VectorTier::WideAvx512)
    {
    }

private:
    WideVectorsScope wide;
    WideMaskVectorsScope masks;
};

/// Whether this machine can run the tier's kernels.
inline bool machineRuns(VectorTier tier) noexcept
{
    switch (tier)
    {
    case VectorTier::FourLanes: return true;
    case VectorTier::WideAvx2: return machineHasWideVectors();
    case VectorTier::WideAvx512: return machineHasWideMaskVectors();
    }
    return false;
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
