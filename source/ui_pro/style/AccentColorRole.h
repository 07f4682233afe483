#pragma once

#include <cstdint>

namespace tarvesh::ui_pro::style
{

/// Index into the 31-entry accent scale. Named after each entry's colour; roles 15, 16 and
/// 17..29 repeat earlier colours. Any other value looks up entry 0 (Orange).
enum class AccentColorRole : std::int32_t
{
    Orange = 0, ///< the fallback
    Amber = 1,
    Lime = 2,
    Green = 3,
    Emerald = 4,
    Cyan = 5, ///< the secondary accent
    Blue = 6,
    Indigo = 7,
    Violet = 8,
    Orchid = 9,
    Pink = 10,
    Salmon = 11,
    Coral = 12,
    Vermilion = 13,
    Umber = 14,
    OrangeAlt = 15,
    Primary = 16, ///< default accent of knobs, panels, buttons and meters
    AmberAlt = 17,
    LimeAlt = 18,
    GreenAlt = 19,
    EmeraldAlt = 20,
    CyanAlt = 21,
    BlueAlt = 22,
    IndigoAlt = 23,
    VioletAlt = 24,
    OrchidAlt = 25,
    PinkAlt = 26,
    SalmonAlt = 27,
    CoralAlt = 28,
    Gold = 29,
    Neutral = 30,
};

} // namespace tarvesh::ui_pro::style
