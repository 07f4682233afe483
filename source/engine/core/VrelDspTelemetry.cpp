#include "engine/core/VrelDspTelemetry.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>
#include <limits>
#include <utility>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr float kSilenceDb = -160.0f;
constexpr std::uint8_t kMaxRouteCode = static_cast<std::uint8_t>(RuntimeRoute::Processed);
/// The gain reduction's place among the float words.
constexpr std::size_t kGainReductionWord = 12;
/// A float word with all exponent bits set holds an infinity or a NaN.
constexpr std::uint32_t kExponentBits = 0x7f800000u;
/// The float words rounded up to whole four-word vectors.
constexpr std::size_t kPaddedWords = 16;
/// What sanitize makes of a non-finite float word: silence for a level, 0 for the gain reduction.
alignas(16) constexpr auto kNonFiniteReplacement = []
{
    std::array<std::uint32_t, kPaddedWords> words{};
    words.fill(std::bit_cast<std::uint32_t>(kSilenceDb));
    words[kGainReductionWord] = std::bit_cast<std::uint32_t>(0.0f);
    return words;
}();

// floatWordsOf copies the record's leading floats as they lie: they must be the fourteen float
// fields in field order, without gaps.
static_assert(offsetof(VrelTelemetrySnapshot, inputPeakDb) == 0);
static_assert(offsetof(VrelTelemetrySnapshot, outputPeakDb) == 4);
static_assert(offsetof(VrelTelemetrySnapshot, inputRmsDb) == 8);
static_assert(offsetof(VrelTelemetrySnapshot, outputRmsDb) == 12);
static_assert(offsetof(VrelTelemetrySnapshot, channelInputPeakDb) == 16);
static_assert(offsetof(VrelTelemetrySnapshot, channelOutputPeakDb) == 24);
static_assert(offsetof(VrelTelemetrySnapshot, laneInputRmsDb) == 32);
static_assert(offsetof(VrelTelemetrySnapshot, laneOutputRmsDb) == 40);
static_assert(offsetof(VrelTelemetrySnapshot, gainReductionDb) == 4 * kGainReductionWord);
static_assert(offsetof(VrelTelemetrySnapshot, sidechainLevelDb) == 52);
static_assert(sizeof(std::array<float, 2>) == 8);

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

/// sanitizeCodes, inline for the per-block publication.
[[gnu::always_inline]] inline void limitCodes(const VrelTelemetrySnapshot& snapshot, VrelTelemetrySnapshot& out) noexcept
{
    out.qualityCode = codeBelow(snapshot.qualityCode, 4);
    out.detectorSourceCode = codeBelow(snapshot.detectorSourceCode, 2);
    out.channelModeCode = codeBelow(snapshot.channelModeCode, 4);
    out.colorModeCode = codeBelow(snapshot.colorModeCode, 4);
    out.routeCode = snapshot.routeCode > kMaxRouteCode ? kMaxRouteCode : snapshot.routeCode;
}

/// packFlagsAndCodes, inline for the per-block publication.
[[gnu::always_inline]] inline std::uint32_t packWord(const VrelTelemetrySnapshot& s) noexcept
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

/// The packed word of the snapshot with its codes limited as sanitize limits them.
std::uint32_t packedWordOf(const VrelTelemetrySnapshot& snapshot) noexcept
{
    VrelTelemetrySnapshot codes = snapshot;
    limitCodes(snapshot, codes);
    return packWord(codes);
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
    // sanitize on the float words themselves, four at a time straight from the record (the last
    // two words alone): a word whose exponent bits are all set (an infinity or a NaN) becomes
    // silence, or 0 for the gain reduction. When no word is such (the usual block) the words
    // are published as the record holds them.
    const auto* source = reinterpret_cast<const unsigned char*>(&snapshot);
    const auto wordsAt = [source](std::size_t i)
    {
        const auto* at = reinterpret_cast<const __m128i*>(source + i * sizeof(std::uint32_t));
        return i + 4 <= kFloatWords ? _mm_loadu_si128(at) : _mm_loadl_epi64(at);
    };
    const __m128i exponent = _mm_set1_epi32(static_cast<int>(kExponentBits));
    const auto nonFiniteLanes = [exponent](__m128i v)
    { return _mm_cmpeq_epi32(_mm_and_si128(v, exponent), exponent); };
    const __m128i v0 = wordsAt(0);
    const __m128i v1 = wordsAt(4);
    const __m128i v2 = wordsAt(8);
    const __m128i v3 = wordsAt(12);
    const __m128i n0 = nonFiniteLanes(v0);
    const __m128i n1 = nonFiniteLanes(v1);
    const __m128i n2 = nonFiniteLanes(v2);
    const __m128i n3 = nonFiniteLanes(v3);
    const bool asTheyAre = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(n0, n1), _mm_or_si128(n2, n3))) == 0;
    alignas(16) std::array<std::uint32_t, kPaddedWords> words;
    if (!asTheyAre)
    {
        const auto sanitizeInto = [&words](std::size_t i, __m128i v, __m128i nonFinite)
        {
            const __m128i replacement =
                _mm_load_si128(reinterpret_cast<const __m128i*>(kNonFiniteReplacement.data() + i));
            _mm_store_si128(reinterpret_cast<__m128i*>(words.data() + i),
                            _mm_or_si128(_mm_andnot_si128(nonFinite, v), _mm_and_si128(nonFinite, replacement)));
        };
        sanitizeInto(0, v0, n0);
        sanitizeInto(4, v1, n1);
        sanitizeInto(8, v2, n2);
        sanitizeInto(12, v3, n3);
    }
    const std::uint32_t packed = packedWordOf(snapshot);

    const std::uint64_t c = sequence.load(std::memory_order_relaxed);
    sequence.store((c + 1) | 1u, std::memory_order_relaxed);
    // Each word is stored with release: a reader that loads it (acquire) then also sees the odd
    // counter stored before it, so its closing counter check cannot pass on a mixed copy.
    const auto store = [this]<std::size_t... I>(const auto& wordOf, std::index_sequence<I...>)
    { (floatWords[I].store(wordOf(I), std::memory_order_release), ...); };
    const auto fields = floatFields(snapshot);
    if (asTheyAre)
        store([&fields](std::size_t i) { return std::bit_cast<std::uint32_t>(*fields[i]); },
              std::make_index_sequence<kFloatWords>{});
    else
        store([&words](std::size_t i) { return words[i]; }, std::make_index_sequence<kFloatWords>{});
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
    // The six values side by side, four and two: a value is kept where it is above 0 and below
    // +inf (false for NaN), else 0.
    static_assert(sizeof(valuesDb) == 6 * sizeof(float));
    const float* values = &valuesDb[0][0];
    const auto kept = [](__m128 v)
    {
        const __m128 usable = _mm_and_ps(_mm_cmpgt_ps(v, _mm_setzero_ps()),
                                         _mm_cmplt_ps(v, _mm_set1_ps(std::numeric_limits<float>::infinity())));
        return _mm_castps_si128(_mm_and_ps(usable, v));
    };
    alignas(16) std::array<std::uint32_t, 8> stored;
    _mm_store_si128(reinterpret_cast<__m128i*>(stored.data()), kept(_mm_loadu_ps(values)));
    _mm_store_si128(reinterpret_cast<__m128i*>(stored.data() + 4),
                    kept(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + 4)))));
    for (std::size_t band = 0; band < kBands; ++band)
        for (std::size_t lane = 0; lane < kLanes; ++lane)
            bandGainReductionWords[band][lane].store(stored[band * kLanes + lane], std::memory_order_relaxed);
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
    sanitizeCodes(snapshot, out);
    return out;
}

void VrelDspTelemetry::sanitizeCodes(const VrelTelemetrySnapshot& snapshot, VrelTelemetrySnapshot& out) noexcept
{
    limitCodes(snapshot, out);
}

std::uint32_t VrelDspTelemetry::packFlagsAndCodes(const VrelTelemetrySnapshot& s) noexcept
{
    return packWord(s);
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
    // The fourteen floats lead the record in word order (checked at the top of this file).
    FloatWords words{};
    std::memcpy(words.data(), &snapshot, sizeof(words));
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
