/*
 * Builds the twenty factory preset value tables and the constant catalogue that lists them, and
 * turns a catalogue entry back into a complete parameter set. buildValueTable fills each table
 * during dynamic initialization. It copies every schema row's id and default, switches the low and
 * high bands on, then overwrites eighteen global entries from one row of kGlobalRows.
 * kFactoryPresets points a span at each table. makeFactoryPresetParameters runs that span through
 * sanitizeVrelPlainValue, then copies the global dynamics into every band.
 */
#include "parameters/VrelFactoryPresets.h"

#include "parameters/VrelParameterIds.h"

namespace tarvesh::dunmeresaucebuscomp::detail
{
namespace
{
namespace ids = param_ids;

// The global entries in which the presets differ, in the column order of kGlobalRows.
constexpr std::array<std::string_view, 18> kGlobalColumns{ {
    ids::thresholdDbfs, ids::ratio, ids::attack, ids::release, ids::kneeDb, ids::makeupGainDb,
    ids::dryWetPct, ids::detectorSource, ids::sidechainHpfHz, ids::sidechainTiltDbPerOct,
    ids::detectorMode, ids::channelMode, ids::stereoLinkPct, ids::midThresholdOffsetDb,
    ids::sideThresholdOffsetDb, ids::colorMode, ids::drivePct, ids::quality,
} };

using GlobalRow = std::array<float, kGlobalColumns.size()>;

// One row per preset, in program order. Columns: threshold dBFS, ratio, attack, release,
// knee dB, makeup dB, dry/wet %, detector source, sidechain HPF, tilt dB/oct, detector mode,
// channel mode, stereo link %, mid offset dB, side offset dB, colour mode, drive %, quality.
// The quality entries are stored as authored; recall holds quality at its first choice.
constexpr std::array<GlobalRow, kFactoryPresetCount> kGlobalRows{ {
    { 0, 3, 5, 6, 2.5f, 0, 100, 0, 0, 0, 2, 0, 100, 0, 0, 0, 0, 0 }, // 1
    { -6, 3, 5, 6, 3, 1.5f, 100, 0, 3, 0, 2, 0, 100, 0, 0, 1, 10, 2 }, // 2
    { -3, 1, 5, 5, 6, 0.8f, 100, 0, 4, 0, 1, 0, 100, 0, 0, 0, 0, 3 }, // 3
    { -10, 3, 4, 2, 2.5f, 2, 100, 0, 3, 0, 0, 0, 100, 0, 0, 1, 20, 2 }, // 4
    { -8, 3, 4, 0, 2, 2, 100, 0, 2, 1, 0, 0, 100, 0, 0, 1, 15, 2 }, // 5
    { -18, 5, 1, 0, 1, 6, 35, 0, 3, 2, 0, 0, 100, 0, 0, 3, 35, 2 }, // 6
    { -7, 3, 5, 6, 3, 1.5f, 100, 0, 5, 1, 2, 0, 100, 0, 0, 0, 0, 2 }, // 7
    { -6, 2, 5, 5, 6, 1, 100, 0, 4, 0, 1, 0, 100, 0, 0, 0, 0, 2 }, // 8
    { -14, 4, 0, 0, 1, 4, 100, 0, 0, -1, 0, 0, 100, 0, 0, 1, 25, 2 }, // 9
    { -8, 2, 3, 2, 4, 2, 100, 0, 4, 0, 1, 0, 100, 0, 0, 0, 0, 1 }, // 10
    { -9, 3, 4, 3, 4, 2, 100, 0, 3, 1, 2, 0, 100, 0, 0, 2, 10, 2 }, // 11
    { -6, 3, 4, 3, 3, 1, 100, 0, 4, 0, 2, 2, 60, -3, 2, 0, 0, 2 }, // 12
    { -6, 3, 4, 3, 3, 1, 100, 0, 4, 0, 2, 2, 60, 2, -3, 0, 0, 2 }, // 13
    { -12, 4, 2, 1, 2, 3, 80, 0, 2, 0, 0, 1, 0, 0, 0, 2, 20, 2 }, // 14
    { -2, 0, 5, 5, 6, 0.5f, 100, 0, 5, 0, 1, 0, 100, 0, 0, 0, 0, 3 }, // 15
    { -10, 3, 3, 2, 2.5f, 3, 50, 0, 3, 1, 2, 0, 100, 0, 0, 2, 35, 2 }, // 16
    { -12, 3, 2, 1, 2, 0, 100, 0, 4, 0, 0, 0, 100, 0, 0, 0, 0, 1 }, // 17
    { -18, 4, 1, 0, 1, 0, 100, 1, 5, 0, 0, 0, 100, 0, 0, 0, 0, 1 }, // 18
    { -16, 6, 0, 0, 0, 4, 100, 0, 3, 0, 0, 0, 100, 0, 0, 0, 0, 2 }, // 19
    { -8, 3, 4, 6, 2.5f, 2, 85, 0, 3, 1, 2, 0, 100, 0, 0, 3, 20, 2 }, // 20
} };

// Maps an id to its schema row through the spec pointer's offset into the schema array. An id the
// schema lacks yields kVrelParameterCount, one past the last row. Every id in kGlobalColumns is a
// schema row, so buildValueTable always gets an in-range index.
std::size_t rowOf(std::string_view id) noexcept
{
    return vrelParameterRowIndex(findVrelParameter(id));
}

// Every table starts from the schema defaults (which already give the shared entries: no
// bypass, no trims, auto makeup, sidechain listen and channel listen off, the band defaults
// and the default crossovers), switches the low and high bands on and sets its own globals.
FactoryPresetValueTable buildValueTable(const GlobalRow& globals) noexcept
{
    FactoryPresetValueTable table{};
    const auto schema = getVrelParameterSchema();
    // The schema is a constexpr array, so it is constant-initialized and ready before these
    // dynamically initialized tables read it. It has exactly kVrelParameterCount rows, so
    // schema[row] is in range for every table index.
    for (std::size_t row = 0; row < table.size(); ++row)
        table[row] = { schema[row].id, schema[row].defaultValue };

    // Both band enables default to 0 in the schema and every preset gets 1. No column of
    // kGlobalRows writes these two rows, so their order against the loop below does not matter.
    table[kVrelBandLowEnableRow].value = 1.0f;
    table[kVrelBandHighEnableRow].value = 1.0f;
    // Column i of the preset row goes to the row of kGlobalColumns[i]. Example: Mix Bus Glue
    // (kGlobalRows[1]) has 3 in column 1, so its ratio row becomes VrelRatioCode::Ratio4To1. It
    // has 2 in column 17, so its quality row stores 2, although recall turns that into 0.
    for (std::size_t column = 0; column < kGlobalColumns.size(); ++column)
        table[rowOf(kGlobalColumns[column])].value = globals[column];
    return table;
}
} // namespace

// Each table uses the kGlobalRows entry at its preset number minus one. For example,
// kLimiterLikeClamp takes kGlobalRows[18], whose ratio 6 is VrelRatioCode::Ratio20To1, the 20:1 in
// its catalogue text. The tables are filled only during this translation unit's dynamic
// initialization, so a static initializer in another translation unit may still see them zeroed.
const FactoryPresetValueTable kNoNonsenseDefault = buildValueTable(kGlobalRows[0]);
const FactoryPresetValueTable kMixBusGlue = buildValueTable(kGlobalRows[1]);
const FactoryPresetValueTable kGentleMasterControl = buildValueTable(kGlobalRows[2]);
const FactoryPresetValueTable kClassicConsoleClamp = buildValueTable(kGlobalRows[3]);
const FactoryPresetValueTable kDrumBusPunch = buildValueTable(kGlobalRows[4]);
const FactoryPresetValueTable kParallelDrumSmash = buildValueTable(kGlobalRows[5]);
const FactoryPresetValueTable kBassSafeGlue = buildValueTable(kGlobalRows[6]);
const FactoryPresetValueTable kSlowSmoothBus = buildValueTable(kGlobalRows[7]);
const FactoryPresetValueTable kFastPumpingBus = buildValueTable(kGlobalRows[8]);
const FactoryPresetValueTable kVocalBusControl = buildValueTable(kGlobalRows[9]);
const FactoryPresetValueTable kSynthBusTamer = buildValueTable(kGlobalRows[10]);
const FactoryPresetValueTable kMsCenterHold = buildValueTable(kGlobalRows[11]);
const FactoryPresetValueTable kMsWideControl = buildValueTable(kGlobalRows[12]);
const FactoryPresetValueTable kIndependentLrDrumRoom = buildValueTable(kGlobalRows[13]);
const FactoryPresetValueTable kCleanMasteringTouch = buildValueTable(kGlobalRows[14]);
const FactoryPresetValueTable kConsoleDriveParallel = buildValueTable(kGlobalRows[15]);
const FactoryPresetValueTable kSidechainDuckingStart = buildValueTable(kGlobalRows[16]);
const FactoryPresetValueTable kExternalSidechainPump = buildValueTable(kGlobalRows[17]);
const FactoryPresetValueTable kLimiterLikeClamp = buildValueTable(kGlobalRows[18]);
const FactoryPresetValueTable kGlueWithBite = buildValueTable(kGlobalRows[19]);

// constinit holds because each span stores only the address and size of its table, both fixed at
// compile time, never its values. Entry i carries number i + 1 and the table built from
// kGlobalRows[i].
constinit const std::array<FactoryPreset, kFactoryPresetCount> kFactoryPresets{ {
    FactoryPreset{ 1, "No Nonsense Default", "General",
                   "safe starting point", kNoNonsenseDefault },
    FactoryPreset{ 2, "Mix Bus Glue", "Mix Bus",
                   "moderate stereo bus control", kMixBusGlue },
    FactoryPreset{ 3, "Gentle Master Control", "Mastering",
                   "subtle low-GR control", kGentleMasterControl },
    FactoryPreset{ 4, "Classic Console Clamp", "Mix Bus",
                   "stronger console-style compression", kClassicConsoleClamp },
    FactoryPreset{ 5, "Drum Bus Punch", "Drums",
                   "punchy drum compression", kDrumBusPunch },
    FactoryPreset{ 6, "Parallel Drum Smash", "Parallel",
                   "heavy compression with reduced Mix", kParallelDrumSmash },
    FactoryPreset{ 7, "Bass-Safe Glue", "Mix Bus",
                   "HPF sidechain to avoid bass over-triggering", kBassSafeGlue },
    FactoryPreset{ 8, "Slow Smooth Bus", "Mix Bus",
                   "slower envelope behavior", kSlowSmoothBus },
    FactoryPreset{ 9, "Fast Pumping Bus", "Creative",
                   "fast release movement", kFastPumpingBus },
    FactoryPreset{ 10, "Vocal Bus Control", "Vocals",
                   "controlled vocal group compression", kVocalBusControl },
    FactoryPreset{ 11, "Synth Bus Tamer", "Synths",
                   "smooth synth stem dynamics", kSynthBusTamer },
    FactoryPreset{ 12, "M/S Center Hold", "M/S",
                   "stronger Mid control", kMsCenterHold },
    FactoryPreset{ 13, "M/S Wide Control", "M/S",
                   "stronger Side control", kMsWideControl },
    FactoryPreset{ 14, "Independent L/R Drum Room", "Drums",
                   "independent L/R room control", kIndependentLrDrumRoom },
    FactoryPreset{ 15, "Clean Mastering Touch", "Mastering",
                   "Clean mode, low GR", kCleanMasteringTouch },
    FactoryPreset{ 16, "Console Drive Parallel", "Parallel",
                   "Console/Drive color with parallel blend", kConsoleDriveParallel },
    FactoryPreset{ 17, "Sidechain Ducking Start", "Sidechain",
                   "internal/external ducking starter", kSidechainDuckingStart },
    FactoryPreset{ 18, "External Sidechain Pump", "Sidechain",
                   "external sidechain pumping setup", kExternalSidechainPump },
    FactoryPreset{ 19, "Limiter-Like Clamp", "Creative",
                   "20:1 high-ratio compression, not brickwall limiting", kLimiterLikeClamp },
    FactoryPreset{ 20, "Glue With Bite", "Mix Bus",
                   "compression plus moderate color", kGlueWithBite },
} };

VrelParameters makeFactoryPresetParameters(const FactoryPreset& preset) noexcept
{
    // Any row the table does not set, or whose id the schema no longer lists, keeps the value
    // makeDefaultVrelParameters gives it.
    VrelParameters p = makeDefaultVrelParameters();
    // Each entry is sanitized for its row before it is stored: values are clamped, bools and
    // choices snapped, and quality forced to 0, so Gentle Master Control's stored 3 recalls as 0.
    // The table also writes every band row with its schema default, so the band copy must come
    // after this loop.
    for (const auto& entry : preset.values)
        if (const auto* spec = findVrelParameter(entry.id))
            assignParameter(p, spec->id, sanitizeVrelPlainValue(*spec, entry.value));

    // The tables hold only global dynamics; a recall hands them to every band.
    for (auto& band : p.bands)
    {
        // Example, Drum Bus Punch: threshold -8, ratio 3, attack 4, release 0 and makeup 2 reach
        // every band, overriding what the band rows set (schema defaults 0, 3, 5, 6 and 0). Other
        // band fields are not touched here.
        band.thresholdDb = p.thresholdDbfs;
        band.ratio = p.ratio;
        band.attack = p.attack;
        band.release = p.release;
        band.makeupDb = p.makeupGainDb;
    }
    return p;
}
} // namespace tarvesh::dunmeresaucebuscomp::detail
