#include "engine/core/VrelDspTelemetry.h"

#include <bit>
#include <cmath>
#include <cstddef>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr float kSilenceDb = -160.0f;
constexpr std::uint8_t kMaxRouteCode = static_cast<std::uint8_t>(RuntimeRoute::Processed);

enum FlagBit : std::uint32_t
{
    kOutputClippedBit = 1u << 0,
    kSafetyActiveBit = 1u << 1,
    kExternalSidechainMissingBit = 1u << 2,
    kStateMissingParametersBit = 1u << 3,
};

enum CodeShift : std::uint32_t
{
    kQualityShift = 8,
    kDetectorSourceShift = 12,
    kChannelModeShift = 16,
    kColorModeShift = 20,
    kRouteShift = 24,
};

float levelOrSilence(float db) noexcept
{
    return std::isfinite(db) ? db : kSilenceDb;
}

std::uint8_t codeBelow(std::uint8_t code, std::uint8_t limit) noexcept
{
    return code < limit ? code : 0;
}

std::uint32_t codeField(std::uint8_t code, std::uint32_t shift) noexcept
{
    return (static_cast<std::uint32_t>(code) & 0xFu) << shift;
}

std::uint8_t fieldCode(std::uint32_t packed, std::uint32_t shift) noexcept
{
    return static_cast<std::uint8_t>((packed >> shift) & 0xFu);
}

/// The fourteen floats of a snapshot in field order, as pointers into it; one list serves both
/// packing and unpacking, so the order cannot differ between them.
template <class Snapshot> auto floatFields(Snapshot& s) noexcept
{
    return std::array{ &s.inputPeakDb,
                       &s.outputPeakDb,
                       &s.inputRmsDb,
                       &s.outputRmsDb,
                       &s.channelInputPeakDb[0],
                       &s.channelInputPeakDb[1],
                       &s.channelOutputPeakDb[0],
                       &s.channelOutputPeakDb[1],
                       &s.laneInputRmsDb[0],
                       &s.laneInputRmsDb[1],
                       &s.laneOutputRmsDb[0],
                       &s.laneOutputRmsDb[1],
                       &s.gainReductionDb,
                       &s.sidechainLevelDb };
}
} // namespace

VrelDspTelemetry::VrelDspTelemetry() noexcept
{
    const FloatWords resetWords = floatWordsOf(VrelTelemetrySnapshot{});
    for (std::size_t i = 0; i < floatWords.size(); ++i)
        floatWords[i].store(resetWords[i], std::memory_order_relaxed);
    packedFlagsAndCodes.store(packFlagsAndCodes(VrelTelemetrySnapshot{}), std::memory_order_relaxed);
    reset();
}

void VrelDspTelemetry::publishAudioThread(const VrelTelemetrySnapshot& snapshot) noexcept
{
    const VrelTelemetrySnapshot clean = sanitize(snapshot);
    const FloatWords words = floatWordsOf(clean);
    const std::uint32_t packed = packFlagsAndCodes(clean);

    const std::uint64_t c = sequence.load(std::memory_order_relaxed);
    sequence.store((c + 1) | 1u, std::memory_order_relaxed);
    // Each word is stored with release: a reader that loads it (acquire) then also sees the odd
    // counter stored before it, so its closing counter check cannot pass on a mixed copy.
    for (std::size_t i = 0; i < words.size(); ++i)
        floatWords[i].store(words[i], std::memory_order_release);
    packedFlagsAndCodes.store(packed, std::memory_order_release);
    sequence.store((c + 2) & ~std::uint64_t{ 1 }, std::memory_order_release);
}

VrelTelemetrySnapshot VrelDspTelemetry::readLatest(VrelTelemetrySnapshot& lastGood) const noexcept
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const std::uint64_t before = sequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        FloatWords words{};
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = floatWords[i].load(std::memory_order_acquire);
        const std::uint32_t packed = packedFlagsAndCodes.load(std::memory_order_acquire);
        // The acquire loads above keep this load after them.
        if (sequence.load(std::memory_order_relaxed) != before)
            continue;
        lastGood = unpack(words, packed);
        return lastGood;
    }
    return lastGood;
}

void VrelDspTelemetry::publishBandGainReduction(const float (&valuesDb)[kBands][kLanes]) noexcept
{
    for (std::size_t band = 0; band < kBands; ++band)
        for (std::size_t lane = 0; lane < kLanes; ++lane)
        {
            const float value = valuesDb[band][lane];
            const float stored = (std::isfinite(value) && value > 0.0f) ? value : 0.0f;
            bandGainReductionWords[band][lane].store(floatToBits(stored), std::memory_order_relaxed);
        }
}

float VrelDspTelemetry::bandGainReductionDb(int band, int lane) const noexcept
{
    const auto b = static_cast<unsigned int>(band);
    const auto l = static_cast<unsigned int>(lane);
    if (b >= static_cast<unsigned int>(kBands) || l >= static_cast<unsigned int>(kLanes))
        return 0.0f;
    return bitsToFloat(bandGainReductionWords[b][l].load(std::memory_order_relaxed));
}

void VrelDspTelemetry::reset() noexcept
{
    publishAudioThread(VrelTelemetrySnapshot{});
    for (auto& band : bandGainReductionWords)
        for (std::atomic<std::uint32_t>& word : band)
            word.store(floatToBits(0.0f), std::memory_order_relaxed);
}

VrelTelemetrySnapshot VrelDspTelemetry::sanitize(const VrelTelemetrySnapshot& snapshot) noexcept
{
    VrelTelemetrySnapshot out = snapshot;
    for (float* level : floatFields(out))
        *level = levelOrSilence(*level);
    out.gainReductionDb = std::isfinite(snapshot.gainReductionDb) ? snapshot.gainReductionDb : 0.0f;
    out.qualityCode = codeBelow(snapshot.qualityCode, 4);
    out.detectorSourceCode = codeBelow(snapshot.detectorSourceCode, 2);
    out.channelModeCode = codeBelow(snapshot.channelModeCode, 4);
    out.colorModeCode = codeBelow(snapshot.colorModeCode, 4);
    out.routeCode = snapshot.routeCode > kMaxRouteCode ? kMaxRouteCode : snapshot.routeCode;
    return out;
}

std::uint32_t VrelDspTelemetry::packFlagsAndCodes(const VrelTelemetrySnapshot& s) noexcept
{
    std::uint32_t packed = 0;
    packed |= s.outputClipped ? kOutputClippedBit : 0u;
    packed |= s.safetyActive ? kSafetyActiveBit : 0u;
    packed |= s.externalSidechainMissing ? kExternalSidechainMissingBit : 0u;
    packed |= s.stateMissingParameters ? kStateMissingParametersBit : 0u;
    packed |= codeField(s.qualityCode, kQualityShift);
    packed |= codeField(s.detectorSourceCode, kDetectorSourceShift);
    packed |= codeField(s.channelModeCode, kChannelModeShift);
    packed |= codeField(s.colorModeCode, kColorModeShift);
    packed |= codeField(s.routeCode, kRouteShift);
    return packed;
}

VrelTelemetrySnapshot VrelDspTelemetry::unpack(const FloatWords& words, std::uint32_t packed) noexcept
{
    VrelTelemetrySnapshot s;
    const auto fields = floatFields(s);
    for (std::size_t i = 0; i < fields.size(); ++i)
        *fields[i] = bitsToFloat(words[i]);
    s.outputClipped = (packed & kOutputClippedBit) != 0;
    s.safetyActive = (packed & kSafetyActiveBit) != 0;
    s.externalSidechainMissing = (packed & kExternalSidechainMissingBit) != 0;
    s.stateMissingParameters = (packed & kStateMissingParametersBit) != 0;
    s.qualityCode = fieldCode(packed, kQualityShift);
    s.detectorSourceCode = fieldCode(packed, kDetectorSourceShift);
    s.channelModeCode = fieldCode(packed, kChannelModeShift);
    s.colorModeCode = fieldCode(packed, kColorModeShift);
    s.routeCode = fieldCode(packed, kRouteShift);
    return s;
}

VrelDspTelemetry::FloatWords VrelDspTelemetry::floatWordsOf(const VrelTelemetrySnapshot& snapshot) noexcept
{
    FloatWords words{};
    const auto fields = floatFields(snapshot);
    for (std::size_t i = 0; i < fields.size(); ++i)
        words[i] = floatToBits(*fields[i]);
    return words;
}

std::uint32_t VrelDspTelemetry::floatToBits(float value) noexcept
{
    return std::bit_cast<std::uint32_t>(value);
}

float VrelDspTelemetry::bitsToFloat(std::uint32_t bits) noexcept
{
    return std::bit_cast<float>(bits);
}
} // namespace tarvesh::dunmeresaucebuscomp
