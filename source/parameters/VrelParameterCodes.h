#pragma once

#include <cstdint>

// Choice codes. Each value equals the index of its host choice and the plain value of its
// schema row; the snapshot stores them as plain 32-bit integers.
namespace tarvesh::dunmeresaucebuscomp
{
enum class VrelRatioCode : std::int32_t
{
    Ratio1_5To1 = 0,
    Ratio2To1 = 1,
    Ratio3To1 = 2,
    Ratio4To1 = 3,
    Ratio6To1 = 4,
    Ratio10To1 = 5,
    Ratio20To1 = 6,
};

enum class VrelAttackCode : std::int32_t
{
    Attack0_1Ms = 0,
    Attack0_3Ms = 1,
    Attack1Ms = 2,
    Attack3Ms = 3,
    Attack10Ms = 4,
    Attack30Ms = 5,
    Auto = 6,
};

enum class VrelReleaseCode : std::int32_t
{
    Release0_1S = 0,
    Release0_2S = 1,
    Release0_3S = 2,
    Release0_6S = 3,
    Release0_8S = 4,
    Release1_2S = 5,
    Auto = 6,
};

enum class VrelDetectorSourceCode : std::int32_t
{
    Internal = 0,
    External = 1, ///< the host's sidechain bus
};

enum class VrelSidechainHpfCode : std::int32_t
{
    Off = 0,
    Hz30 = 1,
    Hz45 = 2,
    Hz60 = 3,
    Hz90 = 4,
    Hz120 = 5,
    Hz180 = 6,
    Hz240 = 7,
    Hz320 = 8,
};

enum class VrelDetectorModeCode : std::int32_t
{
    Peak = 0,
    RmsSmooth = 1,
    PeakRmsBlend = 2,
};

enum class VrelChannelModeCode : std::int32_t
{
    StereoLinked = 0,
    LeftRight = 1,
    MidSide = 2,
};

enum class VrelColorModeCode : std::int32_t
{
    Clean = 0,
    ClassicVca = 1,
    Console = 2,
    Drive = 3,
};

enum class VrelQualityCode : std::int32_t
{
    Live = 0,
    Design = 1,
    Mix = 2,
    Master = 3,
};
} // namespace tarvesh::dunmeresaucebuscomp
