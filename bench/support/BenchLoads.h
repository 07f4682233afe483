#pragma once

#include "parameters/VrelParameters.h"

#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp::bench
{
/// What the engine is asked to do with the programme.
enum class Load : std::int32_t
{
    MixBusGlue = 0,        ///< the preset as it is: its chain keeps the compressor running
    ParallelDrumSmash = 1, ///< the preset as it is: heavy compression, reduced mix
    BelowThreshold = 2,    ///< the defaults with every band threshold at +10 dB: the compressor is skipped
    Silence = 3,           ///< the defaults, zeros in
    GlueAtMinus30Db = 4,   ///< "Mix Bus Glue" with every band threshold at -30 dB: several dB in every band
};

/// One load in one lane mode with one band or three.
struct Scenario
{
    std::int32_t channelMode = 1; ///< 0 Stereo Linked, 1 L/R, 2 M/S
    bool threeBands = true;
    Load load = Load::MixBusGlue;
};

/// The load's name as benchmark names carry it, e.g. "MixBusGlue".
const char* loadName(Load load) noexcept;

/// The lane mode's name as benchmark names carry it: "Linked", "LeftRight" or "MidSide".
const char* channelModeName(std::int32_t channelMode) noexcept;

/// The parameters of a scenario: the preset's values (or the defaults) with the scenario's
/// lane mode and band count and the load's thresholds.
VrelParameters snapshotOf(const Scenario& scenario);
} // namespace tarvesh::dunmeresaucebuscomp::bench
