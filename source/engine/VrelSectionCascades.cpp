#include "engine/VrelSectionCascades.h"

#include "dsp/filters/BiquadLanes.h"

#include <algorithm>
#include <array>
#include <bit>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Lanes = tarvesh::filters::BiquadLanes;
using Float4 = Lanes::Float4;
using Mask4 = Lanes::Mask4;
using Signal = VrelSectionCascades::Signal;

constexpr int kWidth = 4;

/// Four signals of a group; a group with fewer repeats its first signal in the spare lanes.
/// A repeated lane computes exactly what its original computes, so writing its (equal) output
/// to the original's array changes nothing, and its state is never stored.
std::array<Signal, kWidth> lanesOf(const Signal* signals, int count) noexcept
{
    std::array<Signal, kWidth> lanes{};
    for (int lane = 0; lane < kWidth; ++lane)
        lanes[static_cast<std::size_t>(lane)] = signals[lane < count ? lane : 0];
    return lanes;
}

/// Sample j of the four lanes' inputs.
Float4 inputsAt(const std::array<Signal, kWidth>& lanes, int j) noexcept
{
    return Float4{ lanes[0].input[j], lanes[1].input[j], lanes[2].input[j], lanes[3].input[j] };
}

void storeOutputsAt(const std::array<Signal, kWidth>& lanes, int j, Float4 x) noexcept
{
    lanes[0].output[j] = x[0];
    lanes[1].output[j] = x[1];
    lanes[2].output[j] = x[2];
    lanes[3].output[j] = x[3];
}

/// Loads section k of every lane; a lane whose cascade is shorter gets the identity with zero
/// state (its result is never used or stored).
Lanes sectionOf(const std::array<Signal, kWidth>& lanes, int k) noexcept
{
    Lanes section;
    for (int lane = 0; lane < kWidth; ++lane)
    {
        const Signal& s = lanes[static_cast<std::size_t>(lane)];
        if (k < s.sections)
            section.loadLane(lane, s.coefficients[k], s.state[k].z1, s.state[k].z2);
        else
            section.loadLane(lane, VrelSectionCascades::Coefficients{}, 0.0f, 0.0f);
    }
    return section;
}

void storeSection(const Lanes& section, const std::array<Signal, kWidth>& lanes, int count, int k) noexcept
{
    for (int lane = 0; lane < count; ++lane)
    {
        const Signal& s = lanes[static_cast<std::size_t>(lane)];
        if (k < s.sections)
        {
            s.state[k].z1 = section.z1[lane];
            s.state[k].z2 = section.z2[lane];
        }
    }
}

/// A group whose signals all have Sections sections: the states stay in registers.
template <int Sections>
void runEqualDepth(const std::array<Signal, kWidth>& lanes, int count, int n) noexcept
{
    std::array<Lanes, Sections> sections;
    for (int k = 0; k < Sections; ++k)
        sections[static_cast<std::size_t>(k)] = sectionOf(lanes, k);
    for (int j = 0; j < n; ++j)
    {
        Float4 x = inputsAt(lanes, j);
        for (Lanes& section : sections)
            x = section.stepWithoutOffset(x);
        storeOutputsAt(lanes, j, x);
    }
    for (int k = 0; k < Sections; ++k)
        storeSection(sections[static_cast<std::size_t>(k)], lanes, count, k);
}

/// Any depths up to 24: a lane whose cascade has ended keeps its value through the remaining
/// sections.
void runMixedDepth(const std::array<Signal, kWidth>& lanes, int count, int n) noexcept
{
    int deepest = 0;
    for (const Signal& s : lanes)
        deepest = std::max(deepest, s.sections);
    std::array<Lanes, VrelSectionCascades::kMaxSections> sections;
    std::array<Mask4, VrelSectionCascades::kMaxSections> active{};
    for (int k = 0; k < deepest; ++k)
    {
        const auto at = static_cast<std::size_t>(k);
        sections[at] = sectionOf(lanes, k);
        for (int lane = 0; lane < kWidth; ++lane)
            active[at][lane] = k < lanes[static_cast<std::size_t>(lane)].sections ? -1 : 0;
    }
    for (int j = 0; j < n; ++j)
    {
        Float4 x = inputsAt(lanes, j);
        for (int k = 0; k < deepest; ++k)
        {
            const auto at = static_cast<std::size_t>(k);
            const Float4 y = sections[at].stepWithoutOffset(x);
            x = std::bit_cast<Float4>((std::bit_cast<Mask4>(y) & active[at]) |
                                      (std::bit_cast<Mask4>(x) & ~active[at]));
        }
        storeOutputsAt(lanes, j, x);
    }
    for (int k = 0; k < deepest; ++k)
        storeSection(sections[static_cast<std::size_t>(k)], lanes, count, k);
}

void runGroup(const Signal* signals, int count, int n) noexcept
{
    std::array<Signal, kWidth> lanes = lanesOf(signals, count);
    for (Signal& s : lanes)
        s.sections = std::clamp(s.sections, 0, VrelSectionCascades::kMaxSections);
    const bool equal = std::all_of(lanes.begin(), lanes.end(),
                                   [&lanes](const Signal& s) { return s.sections == lanes[0].sections; });
    if (equal && lanes[0].sections == 4)
        runEqualDepth<4>(lanes, count, n);
    else if (equal && lanes[0].sections == 2)
        runEqualDepth<2>(lanes, count, n);
    else
        runMixedDepth(lanes, count, n);
}
} // namespace

void VrelSectionCascades::run(const Signal* signals, int count, int n) noexcept
{
    for (int first = 0; first < count; first += kWidth)
        runGroup(signals + first, std::min(kWidth, count - first), n);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
