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

constexpr int kWidth = 4;

/// Up to four signals in the lanes of one set of vector sections.
void runGroup(const VrelSectionCascades::Signal* signals, int count, int n) noexcept
{
    int deepest = 0;
    for (int s = 0; s < count; ++s)
        deepest = std::max(deepest, std::clamp(signals[s].sections, 0, VrelSectionCascades::kMaxSections));

    // A lane whose cascade has ended keeps its value through the remaining sections (their
    // identity coefficients and zero state run but are never stored).
    std::array<Lanes, VrelSectionCascades::kMaxSections> sections{};
    std::array<Mask4, VrelSectionCascades::kMaxSections> active{};
    std::array<bool, VrelSectionCascades::kMaxSections> partial{};
    for (int k = 0; k < deepest; ++k)
    {
        const auto at = static_cast<std::size_t>(k);
        for (int lane = 0; lane < kWidth; ++lane)
        {
            const bool used = lane < count && k < signals[lane].sections;
            if (used)
            {
                const VrelSectionCascades::SectionState& state = signals[lane].state[k];
                sections[at].loadLane(lane, signals[lane].coefficients[k], state.z1, state.z2);
            }
            else
            {
                sections[at].loadLane(lane, VrelSectionCascades::Coefficients{}, 0.0f, 0.0f);
            }
            active[at][lane] = used ? -1 : 0;
            partial[at] = partial[at] || (!used && lane < count);
        }
    }

    const float* in[kWidth]{};
    float* out[kWidth]{};
    for (int lane = 0; lane < kWidth; ++lane)
    {
        in[lane] = lane < count ? signals[lane].input : nullptr;
        out[lane] = lane < count ? signals[lane].output : nullptr;
    }
    for (int j = 0; j < n; ++j)
    {
        Float4 x{};
        for (int lane = 0; lane < count; ++lane)
            x[lane] = in[lane][j];
        for (int k = 0; k < deepest; ++k)
        {
            const auto at = static_cast<std::size_t>(k);
            const Float4 y = sections[at].stepWithoutOffset(x);
            if (partial[at])
                x = std::bit_cast<Float4>((std::bit_cast<Mask4>(y) & active[at]) |
                                          (std::bit_cast<Mask4>(x) & ~active[at]));
            else
                x = y;
        }
        for (int lane = 0; lane < count; ++lane)
            out[lane][j] = x[lane];
    }

    for (int k = 0; k < deepest; ++k)
    {
        const auto at = static_cast<std::size_t>(k);
        for (int lane = 0; lane < count; ++lane)
        {
            if (k < signals[lane].sections)
            {
                signals[lane].state[k].z1 = sections[at].z1[lane];
                signals[lane].state[k].z2 = sections[at].z2[lane];
            }
        }
    }
}
} // namespace

void VrelSectionCascades::run(const Signal* signals, int count, int n) noexcept
{
    for (int first = 0; first < count; first += kWidth)
        runGroup(signals + first, std::min(kWidth, count - first), n);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
