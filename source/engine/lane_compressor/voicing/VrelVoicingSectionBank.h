#pragma once

#include "dsp/filters/BiquadLanes.h"
#include "engine/maths/VrelLaneCompressorMath.h"
#include "engine/lane_compressor/voicing/VrelLaneOutputVoicing.h"
#include "engine/lane_compressor/voicing/VrelVoicingBankImage.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <utility>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The output voicing's filter bank for one block: every section of both lanes loaded four to a
/// vector step, in the layout of the chain's stages (Group) or of a filters-only run
/// (FreeGroup), with the slots they came from so their state words can be written back. Each
/// slot performs the float operations of its section stepped alone. Plain value; audio thread.
class VrelVoicingSectionBank
{
public:
    using Lanes = tarvesh::filters::BiquadLanes;
    using Float4 = Lanes::Float4;
    using Mask4 = Lanes::Mask4;
    using Coefficients = VrelLaneCompressorMath::Coefficients;
    using SectionState = VrelLaneCompressorMath::SectionState;
    using Voicing = VrelLaneOutputVoicing;
    using BankCoefficients = std::array<Coefficients, Voicing::kSectionCount>;
    using LaneStates = std::array<Voicing::LaneState, Voicing::kLanes>;
    using Image = VrelVoicingBankImage;

    /// The vector steps of the stages' layout in chain order; each holds up to four sections.
    enum Group : int
    {
        GV1 = 0,
        GV2,
        GV3a,
        GV3b,
        GV3c,
        GV4,
        GV7,
        GShelves,              ///< V8 and V9 of lane A, then of lane B
        GPeaks,                ///< V10 and V11
        GPlain,                ///< V12 and V13
        GLimitA,               ///< five steps: V14 and V15 of lane A, then of lane B
        GShortA = GLimitA + 5, ///< five steps: V16 of both lanes, the first three beside V18, V19, V17
        kGroupCount = GShortA + 5
    };

    /// The vector steps of the filters-only layout, for chunks the chain leaves unchanged: every
    /// section is fed the samples themselves or its predecessor in a cascade, so sections of
    /// different stages share a step. The low-pass steps come first.
    enum FreeGroup : int
    {
        FLimitA = 0,              ///< five steps: V14 and V15 of lane A, then of lane B
        FCascadeA = FLimitA + 5,  ///< five steps: V16 of both lanes beside V3a, V3b, V3c, V7 and nothing
        FShelves = FCascadeA + 5, ///< V8 and V9 of lane A, then of lane B
        FPeaks,                   ///< V10 and V11
        FPlain,                   ///< V12 and V13
        FLowA,                    ///< V18 of both lanes, then V1 of both lanes
        FLowB,                    ///< V19 of both lanes, then V2 of both lanes
        FAir,                     ///< V17 of both lanes, then V4 of both lanes
        kFreeGroupCount,
        kFreeLowPassEnd = FShelves ///< the steps before this one hold only low-passes
    };

    /// Lays out both lanes' sections in the stages' layout. With lead 3 or 5 (for stages whose
    /// first three or five feed their filters the samples themselves), V2 and V4 go beside V1
    /// and V3a, and with lead 5 V7 beside V3b.
    static void buildStages(const BankCoefficients& c, int lead, Image& image) noexcept
    {
        build(c, image,
             [lead](auto put)
             {
                 using V = Voicing;
                 for (int l = 0; l < 2; ++l)
                 {
                     for (int s = 0; s < 3; ++s)
                         put(GV3a + s, l, l, V::V3a + s);
                     put(GV1, l, l, V::V1);
                     put(lead > 0 ? GV1 : GV2, lead > 0 ? 2 + l : l, l, V::V2);
                     put(lead > 0 ? GV3a : GV4, lead > 0 ? 2 + l : l, l, V::V4);
                     put(lead == 5 ? GV3b : GV7, lead == 5 ? 2 + l : l, l, V::V7);
                     putBrightPaths(put, GShelves, l);
                     for (int s = 0; s < 5; ++s)
                     {
                         put(GLimitA + s, 2 * l, l, V::V14a + s);
                         put(GLimitA + s, 2 * l + 1, l, V::V15a + s);
                         put(GShortA + s, l, l, V::V16a + s);
                     }
                     put(GShortA, 2 + l, l, V::V18);
                     put(GShortA + 1, 2 + l, l, V::V19);
                     put(GShortA + 2, 2 + l, l, V::V17);
                 }
             });
    }

    /// Lays out both lanes' sections in the filters-only layout (FreeGroup).
    static void buildFreeRun(const BankCoefficients& c, Image& image) noexcept
    {
        build(c, image, [](auto put) { layOutFreeRun(put); });
    }

    /// The lane and section of every slot of the filters-only layout (lane -1 where empty): a
    /// constant of the code, so the filters-only run can fetch and return the state words at
    /// fixed places.
    using FreeRunSources = std::array<std::array<Image::Source, 4>, kFreeGroupCount>;
    static constexpr FreeRunSources freeRunSources() noexcept;

    /// Loads both lanes' sections in a layout built by buildStages or buildFreeRun: its
    /// coefficients, and the state words of the sections its slots hold.
    void load(const Image& image, LaneStates& lanes) noexcept
    {
        groups = image.groups;
        resets = image.resets;
        for (std::size_t g = 0; g < groups.size(); ++g)
        {
            for (int slot = 0; slot < 4; ++slot)
            {
                const Image::Source at = image.source[g][static_cast<std::size_t>(slot)];
                SectionState* s = nullptr;
                if (at.lane >= 0)
                {
                    s = &lanes[static_cast<std::size_t>(at.lane)].sections[static_cast<std::size_t>(at.section)];
                    groups[g].z1[slot] = s->z1;
                    groups[g].z2[slot] = s->z2;
                }
                from[g][static_cast<std::size_t>(slot)] = s;
            }
        }
    }

    /// One sample through a group: guarded (a non-finite value clears the section) or not
    /// (the caller checks stateFinite after the run).
    template <bool kGuarded>
    Float4 step(int group, Float4 x) noexcept
    {
        Lanes& g = groups[static_cast<std::size_t>(group)];
        return kGuarded ? g.stepWithoutOffset(x) : g.stepWithoutOffsetUnguarded(x);
    }

    /// Zeroes the state words of every section a silence reset of lane clears (V3, V14 to V19).
    void clearAfterSilence(int lane) noexcept
    {
        const ResetList& list = resets[static_cast<std::size_t>(lane)];
        for (int k = 0; k < list.count; ++k)
        {
            const auto [group, slot] = list.slots[static_cast<std::size_t>(k)];
            groups[static_cast<std::size_t>(group)].z1[slot] = 0.0f;
            groups[static_cast<std::size_t>(group)].z2[slot] = 0.0f;
        }
    }

    /// True when every state word of every slot is finite.
    bool stateFinite() const noexcept
    {
        Float4 sum{};
        for (const Lanes& g : groups)
            g.addStateDifferences(sum);
        return Lanes::finiteSum(sum);
    }

    /// The state words of every group, to return to after an unguarded run that met a
    /// non-finite value.
    struct Saved
    {
        std::array<Float4, kGroupCount> z1;
        std::array<Float4, kGroupCount> z2;
    };

    void save(Saved& saved) const noexcept
    {
        for (std::size_t g = 0; g < groups.size(); ++g)
        {
            saved.z1[g] = groups[g].z1;
            saved.z2[g] = groups[g].z2;
        }
    }

    void restore(const Saved& saved) noexcept
    {
        for (std::size_t g = 0; g < groups.size(); ++g)
        {
            groups[g].z1 = saved.z1[g];
            groups[g].z2 = saved.z2[g];
        }
    }

    /// Writes every slot's state words back to the section it came from.
    void store() const noexcept
    {
        for (std::size_t g = 0; g < groups.size(); ++g)
        {
            for (int slot = 0; slot < 4; ++slot)
            {
                if (SectionState* s = from[g][static_cast<std::size_t>(slot)])
                {
                    s->z1 = groups[g].z1[slot];
                    s->z2 = groups[g].z2[slot];
                }
            }
        }
    }

private:
    static_assert(static_cast<int>(kFreeGroupCount) <= static_cast<int>(kGroupCount));
    static_assert(static_cast<int>(kGroupCount) == Image::kSteps);
    static_assert(static_cast<int>(Voicing::kSectionCount) == Image::kSections && Voicing::kLanes == Image::kLanes);

    /// Calls put(group, slot, lane, section) for every section of the filters-only layout.
    template <typename Put>
    static constexpr void layOutFreeRun(Put put) noexcept
    {
        using V = Voicing;
        for (int l = 0; l < 2; ++l)
        {
            for (int s = 0; s < 5; ++s)
            {
                put(FLimitA + s, 2 * l, l, V::V14a + s);
                put(FLimitA + s, 2 * l + 1, l, V::V15a + s);
                put(FCascadeA + s, l, l, V::V16a + s);
            }
            for (int s = 0; s < 3; ++s)
                put(FCascadeA + s, 2 + l, l, V::V3a + s);
            put(FCascadeA + 3, 2 + l, l, V::V7);
            putBrightPaths(put, FShelves, l);
            put(FLowA, l, l, V::V18);
            put(FLowA, 2 + l, l, V::V1);
            put(FLowB, l, l, V::V19);
            put(FLowB, 2 + l, l, V::V2);
            put(FAir, l, l, V::V17);
            put(FAir, 2 + l, l, V::V4);
        }
    }

    /// Empties the image, then layOut calls put(group, slot, lane, section) for every section.
    template <typename Layout>
    static void build(const BankCoefficients& c, Image& image, Layout layOut) noexcept
    {
        image = Image{};
        layOut(
            [&](int group, int slot, int lane, int section)
            {
                const auto g = static_cast<std::size_t>(group);
                image.groups[g].loadLane(slot, c[static_cast<std::size_t>(section)], 0.0f, 0.0f);
                image.source[g][static_cast<std::size_t>(slot)] = { static_cast<std::int8_t>(lane),
                                                                    static_cast<std::int8_t>(section) };
                if (clearedAfterSilence(section))
                {
                    ResetList& list = image.resets[static_cast<std::size_t>(lane)];
                    list.slots[static_cast<std::size_t>(list.count++)] = { group, slot };
                }
            });
    }

    /// Puts lane l's V8 and V9 into group first, V10 and V11 into the next and V12 and V13 into
    /// the one after (slots 2 l and 2 l + 1).
    template <typename Put>
    static constexpr void putBrightPaths(Put put, int first, int l) noexcept
    {
        for (int k = 0; k < 3; ++k)
        {
            put(first + k, 2 * l, l, Voicing::V8 + 2 * k);
            put(first + k, 2 * l + 1, l, Voicing::V9 + 2 * k);
        }
    }

    /// True for the sections a silence reset clears: V3 and V14 to V19.
    static bool clearedAfterSilence(int section) noexcept
    {
        return (section >= Voicing::V3a && section <= Voicing::V3c) || section >= Voicing::V14a;
    }

    using ResetList = Image::ResetList;

    std::array<Lanes, kGroupCount> groups{};
    std::array<std::array<SectionState*, 4>, kGroupCount> from{};
    std::array<ResetList, Voicing::kLanes> resets{};
};

// Defined after the class so that every layout template it calls is already defined where a
// constant expression needs it (some compilers read member bodies in order).
constexpr VrelVoicingSectionBank::FreeRunSources VrelVoicingSectionBank::freeRunSources() noexcept
{
    FreeRunSources sources{};
    layOutFreeRun([&sources](int group, int slot, int lane, int section)
                  { sources[static_cast<std::size_t>(group)][static_cast<std::size_t>(slot)] =
                        { static_cast<std::int8_t>(lane), static_cast<std::int8_t>(section) }; });
    return sources;
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
