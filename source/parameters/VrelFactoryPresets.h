#pragma once

#include "parameters/VrelParameterSchema.h"
#include "parameters/VrelParameters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The 20 factory presets (the host's programs) and the one recipe that recalls them.
namespace tarvesh::dunmeresaucebuscomp::detail
{
/// One plain value of a factory preset, keyed by parameter id.
struct FactoryPresetValue
{
    std::string_view id;
    float value;
};

/// One factory preset. Only `name` and `values` are read; the rest is catalogue text.
struct FactoryPreset
{
    std::uint32_t number; ///< 1..20, the table position plus one
    std::string_view name;
    std::string_view category;
    std::string_view description;
    std::span<const FactoryPresetValue> values;
};

/// A preset's value table: one entry per schema row, in schema order.
using FactoryPresetValueTable = std::array<FactoryPresetValue, kVrelParameterCount>;

inline constexpr std::size_t kFactoryPresetCount = 20;

extern const FactoryPresetValueTable kNoNonsenseDefault;
extern const FactoryPresetValueTable kMixBusGlue;
extern const FactoryPresetValueTable kGentleMasterControl;
extern const FactoryPresetValueTable kClassicConsoleClamp;
extern const FactoryPresetValueTable kDrumBusPunch;
extern const FactoryPresetValueTable kParallelDrumSmash;
extern const FactoryPresetValueTable kBassSafeGlue;
extern const FactoryPresetValueTable kSlowSmoothBus;
extern const FactoryPresetValueTable kFastPumpingBus;
extern const FactoryPresetValueTable kVocalBusControl;
extern const FactoryPresetValueTable kSynthBusTamer;
extern const FactoryPresetValueTable kMsCenterHold;
extern const FactoryPresetValueTable kMsWideControl;
extern const FactoryPresetValueTable kIndependentLrDrumRoom;
extern const FactoryPresetValueTable kCleanMasteringTouch;
extern const FactoryPresetValueTable kConsoleDriveParallel;
extern const FactoryPresetValueTable kSidechainDuckingStart;
extern const FactoryPresetValueTable kExternalSidechainPump;
extern const FactoryPresetValueTable kLimiterLikeClamp;
extern const FactoryPresetValueTable kGlueWithBite;

/// The factory presets in program order; callers check an index against kFactoryPresetCount.
extern const std::array<FactoryPreset, kFactoryPresetCount> kFactoryPresets;

/// The complete parameter set of a preset: the defaults, then the preset's values sanitized
/// for their rows, then its global threshold, ratio, attack, release and makeup copied into
/// all six bands. The core and the processor both recall presets through this. Any thread.
VrelParameters makeFactoryPresetParameters(const FactoryPreset& preset) noexcept;
} // namespace tarvesh::dunmeresaucebuscomp::detail
