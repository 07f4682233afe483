#include "dsp/metering/PeakFollowerBank.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorLanes4.h"
#include "dsp/VectorLanes8.h"
#include "dsp/WideVectorRegion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <emmintrin.h>
#include <immintrin.h>
#include <utility>

namespace tarvesh::metering
{
namespace
{
constexpr float kSmallestNormal = 1.1754944e-38f; // envelopes below this are flushed to 0

/// True when all n samples are +0 or -0.
bool allZero(const float* samples, int n) noexcept
{
    // A sounding block usually shows it in its first sample.
    if (n > 0 && (std::bit_cast<std::uint32_t>(samples[0]) & 0x7fffffffu) != 0)
        return false;
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
        bits |= std::bit_cast<std::uint32_t>(samples[i]) & 0x7fffffffu;
    return bits == 0;
}

#include "dsp/metering/PeakFollowerKernels.inl"

/// The lanes in groups of four; out of line, so that the wide path's callers pay none of its
/// set-up.
[[gnu::noinline]] void followNarrow(PeakFollowerBank::Lanes& lanes, int count, int frameCount,
                  PeakFollowerBank::LaneFindings& findings) noexcept
{
    followInGroups<tarvesh::dsp::VectorLanes4>(lanes, count, frameCount, findings);
}

/// The outcomes of the first count lanes, from their envelopes and findings.
void assembleOutcomes(const PeakFollowerBank::Lanes& lanes, const PeakFollowerBank::LaneFindings& findings,
                      std::size_t count, PeakFollowerBank::Outcome* outcomes) noexcept
{
    for (std::size_t lane = 0; lane < count; ++lane)
        outcomes[lane] = { lanes.envelope[lane], findings.sumSquares[lane],
                           std::bit_cast<std::uint32_t>(findings.clipMask[lane]) != 0 };
}

/// True when every channel of the list (null ones count as silent) holds frameCount silent
/// samples. Followers share channels, so each channel is looked at once.
bool allChannelsSilent(const float* const* channels, std::size_t count, int frameCount) noexcept
{
    std::array<const float*, 2 * PeakFollowerBank::kMaxFollowers> silent; // the first silentCount are set
    std::size_t silentCount = 0;
    for (std::size_t c = 0; c < count; ++c)
    {
        const float* channel = channels[c];
        if (channel == nullptr || std::find(silent.begin(), silent.begin() + silentCount, channel) !=
                                      silent.begin() + static_cast<std::ptrdiff_t>(silentCount))
            continue;
        if (!allZero(channel, frameCount))
            return false;
        silent[silentCount++] = channel;
    }
    return true;
}
} // namespace

// The eight-lane groups: the same kernel compiled for AVX2.
KBC_WIDE_VECTOR_REGION_BEGIN
namespace
{
namespace wide
{
#include "dsp/metering/PeakFollowerKernels.inl"
} // namespace wide

/// The lanes in groups of eight.
void followWide(PeakFollowerBank::Lanes& lanes, int count, int frameCount,
                PeakFollowerBank::LaneFindings& findings) noexcept
{
    wide::followInGroups<tarvesh::dsp::VectorLanes8>(lanes, count, frameCount, findings);
}
} // namespace
KBC_WIDE_VECTOR_REGION_END

namespace
{
/// A silent block on resting envelopes changes nothing and adds nothing: true when lanes
/// 0..count-1 (1..kMaxFollowers) rest at 0 and read silent channels.
[[gnu::always_inline]] inline bool lanesRest(const PeakFollowerBank::Lanes& lanes, int count, int frameCount) noexcept
{
    bool resting = true;
    for (std::size_t lane = 0; lane < static_cast<std::size_t>(count) && resting; ++lane)
        resting = lanes.envelope[lane] == 0.0f;
    if (resting)
    {
        const auto n = static_cast<std::size_t>(count);
        resting = allChannelsSilent(lanes.first.data(), n, frameCount) &&
                  allChannelsSilent(lanes.second.data(), n, frameCount);
    }
    return resting;
}

/// Lanes 0..count-1 (1..kMaxFollowers) in the vector groups of the machine.
[[gnu::always_inline]] inline void followLanes(PeakFollowerBank::Lanes& lanes, int count, int frameCount,
                 PeakFollowerBank::LaneFindings& findings) noexcept
{
    if (tarvesh::dsp::wideVectorsAvailable())
        followWide(lanes, count, frameCount, findings);
    else
        followNarrow(lanes, count, frameCount, findings);
}
} // namespace

void PeakFollowerBank::runLanes(Lanes& lanes, int count, int frameCount, Outcome* outcomes) noexcept
{
    count = std::clamp(count, 0, kMaxFollowers);
    if (count == 0 || frameCount < 1)
        return;
    if (lanesRest(lanes, count, frameCount))
    {
        std::fill_n(outcomes, count, Outcome{ 0.0f, 0.0, false });
        return;
    }
    LaneFindings findings;
    followLanes(lanes, count, frameCount, findings);
    const int width = tarvesh::dsp::wideVectorsAvailable() ? 8 : 4;
    assembleOutcomes(lanes, findings, static_cast<std::size_t>((count + width - 1) / width * width), outcomes);
}

bool PeakFollowerBank::runLanes(Lanes& lanes, int count, int frameCount, LaneFindings& findings) noexcept
{
    count = std::clamp(count, 0, kMaxFollowers);
    if (count == 0 || frameCount < 1)
        return false;
    if (lanesRest(lanes, count, frameCount))
    {
        findings.sumSquares.fill(0.0);
        findings.clipMask.fill(0.0f);
        return true;
    }
    followLanes(lanes, count, frameCount, findings);
    return false;
}

void PeakFollowerBank::run(const Follower* followers, int count, int frameCount, Outcome* outcomes,
                           int* sameAs, const int* candidates) noexcept
{
    count = std::clamp(count, 0, kMaxFollowers);
    if (count == 0 || frameCount < 1)
        return;

    // A silent block on resting envelopes changes nothing and adds nothing.
    bool resting = true;
    for (int f = 0; f < count && resting; ++f)
        resting = followers[f].envelope->value == 0.0f;
    if (resting)
    {
        std::array<const float*, 2 * kMaxFollowers> channels; // the first 2 count are set
        for (int f = 0; f < count; ++f)
        {
            channels[2 * static_cast<std::size_t>(f)] = followers[f].first;
            channels[2 * static_cast<std::size_t>(f) + 1] = followers[f].second;
        }
        resting = allChannelsSilent(channels.data(), 2 * static_cast<std::size_t>(count), frameCount);
    }
    if (resting)
    {
        for (int f = 0; f < count; ++f)
            outcomes[f] = { 0.0f, 0.0, false };
        if (sameAs != nullptr)
            for (int f = 0; f < count; ++f)
                sameAs[f] = f;
        return;
    }

    // A follower that reads the same channels from the same envelope state as an earlier one
    // would compute the earlier one's outcome bit for bit (the meters of a lane that is a
    // channel): it is measured once. With candidates, only the one named earlier follower is
    // looked at (through the measurement it took over). The arrays are written before they are
    // read, up to measuredCount and count.
    std::array<Follower, kMaxFollowers> measured;
    std::array<std::size_t, kMaxFollowers> measuredAs;
    std::array<int, kMaxFollowers> firstFollowerOf;
    std::size_t measuredCount = 0;
    const auto sameState = [](const Envelope& a, const Envelope& b)
    {
        return std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value) &&
               std::bit_cast<std::uint32_t>(a.attackCoefficient) ==
                   std::bit_cast<std::uint32_t>(b.attackCoefficient) &&
               std::bit_cast<std::uint32_t>(a.releaseCoefficient) ==
                   std::bit_cast<std::uint32_t>(b.releaseCoefficient);
    };
    const auto takesOver = [&](const Follower& follower, std::size_t u)
    {
        return measured[u].first == follower.first && measured[u].second == follower.second &&
               sameState(*measured[u].envelope, *follower.envelope);
    };
    for (int f = 0; f < count; ++f)
    {
        const Follower& follower = followers[f];
        std::size_t u = measuredCount;
        if (candidates == nullptr)
        {
            u = 0;
            while (u < measuredCount && !takesOver(follower, u))
                ++u;
        }
        else if (const int c = candidates[f]; c >= 0 && c < f)
        {
            const std::size_t twin = measuredAs[static_cast<std::size_t>(c)];
            if (takesOver(follower, twin))
                u = twin;
        }
        if (u == measuredCount)
        {
            firstFollowerOf[measuredCount] = f;
            measured[measuredCount++] = follower;
        }
        measuredAs[static_cast<std::size_t>(f)] = u;
    }

    // Four (or, with AVX2, eight) followers per vector group; every group runs in the same pass
    // over the frames. The measurements land in the first measuredCount outcomes and are then
    // spread from the back: follower f's measurement u is never above f, so it is still in place
    // when f is reached.
    const int groupedCount = static_cast<int>(measuredCount);
    Lanes lanes;
    for (std::size_t u = 0; u < measuredCount; ++u)
    {
        lanes.envelope[u] = measured[u].envelope->value;
        lanes.attack[u] = measured[u].envelope->attackCoefficient;
        lanes.release[u] = measured[u].envelope->releaseCoefficient;
        lanes.first[u] = measured[u].first;
        lanes.second[u] = measured[u].second;
    }
    LaneFindings findings; // the kernel writes those of its groups
    followLanes(lanes, groupedCount, frameCount, findings);
    assembleOutcomes(lanes, findings, measuredCount, outcomes);
    for (int f = count - 1; f >= 0; --f)
    {
        const std::size_t u = measuredAs[static_cast<std::size_t>(f)];
        outcomes[f] = outcomes[u];
        followers[f].envelope->value = outcomes[f].envelope;
        if (sameAs != nullptr)
            sameAs[f] = firstFollowerOf[u];
    }
}
} // namespace tarvesh::metering
