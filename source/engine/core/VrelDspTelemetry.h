#pragma once

#include "engine/core/VrelTelemetrySnapshot.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// Carries the engine's picture from the audio thread to any number of reading threads without
/// locks or allocation: one VrelTelemetrySnapshot per block under a sequence counter (odd while
/// the writer stores it), and six per-band gain-reduction words published outside the sequence.
///
/// Threads: one writer at a time (the audio thread, or the thread that prepares or resets the
/// engine while no block runs). Readers on any thread; each reader keeps its own last good copy
/// and passes it to readLatest, so readers never share written state.
class VrelDspTelemetry
{
public:
    static constexpr int kFloatWords = 14;
    static constexpr int kBands = 3;
    static constexpr int kLanes = 2;

    /// The fourteen level and gain-reduction floats as bit patterns, in field order.
    using FloatWords = std::array<std::uint32_t, kFloatWords>;

    /// Starts with the reset picture published and every band word at 0.
    VrelDspTelemetry() noexcept;

    VrelDspTelemetry(const VrelDspTelemetry&) = delete;
    VrelDspTelemetry& operator=(const VrelDspTelemetry&) = delete;

    /// Sanitizes a copy of the snapshot and publishes it under the counter. Writer thread.
    void publishAudioThread(const VrelTelemetrySnapshot& snapshot) noexcept;

    /// The newest whole publication, also stored into lastGood; when the writer was busy on both
    /// of two attempts, lastGood unchanged. lastGood is the caller's own record (start it as a
    /// default VrelTelemetrySnapshot, the reset picture); never share one between threads. Any
    /// thread.
    VrelTelemetrySnapshot readLatest(VrelTelemetrySnapshot& lastGood) const noexcept;

    /// Stores the six band gain reductions [band][lane] in dB; values not finite or not above 0
    /// are stored as 0. Writer thread.
    void publishBandGainReduction(const float (&valuesDb)[kBands][kLanes]) noexcept;

    /// The stored gain reduction of band 0..2 (low, mid, high) and lane 0..1 (A, B) in dB; 0 for
    /// any other index. Any thread.
    float bandGainReductionDb(int band, int lane) const noexcept;

    /// Publishes the reset picture and zeroes the band words. Writer thread.
    void reset() noexcept;

    /// Non-finite levels give -160, a non-finite gain reduction 0, out-of-range codes 0 (the
    /// route 6); finite values pass unclamped.
    static VrelTelemetrySnapshot sanitize(const VrelTelemetrySnapshot& snapshot) noexcept;
    /// The five codes of snapshot, limited as sanitize limits them, into out.
    static void sanitizeCodes(const VrelTelemetrySnapshot& snapshot, VrelTelemetrySnapshot& out) noexcept;
    /// Flags in bits 0..3, then the quality, detector source, channel mode, colour mode and route
    /// codes in the 4-bit fields from bit 8 up.
    static std::uint32_t packFlagsAndCodes(const VrelTelemetrySnapshot& snapshot) noexcept;
    /// The snapshot held by the float words and the packed word.
    static VrelTelemetrySnapshot unpack(const FloatWords& floatWords, std::uint32_t packed) noexcept;
    /// The float words of a snapshot.
    static FloatWords floatWordsOf(const VrelTelemetrySnapshot& snapshot) noexcept;
    static std::uint32_t floatToBits(float value) noexcept;
    static float bitsToFloat(std::uint32_t bits) noexcept;

    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "telemetry words must be lock-free");
    static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "telemetry words must be lock-free");

    // The readers load these lines while the writer stores them.
    alignas(64) std::atomic<std::uint64_t> sequence{ 0 };
    std::array<std::atomic<std::uint32_t>, kFloatWords> floatWords{};
    std::atomic<std::uint32_t> packedFlagsAndCodes{ 0 };
    alignas(64) std::array<std::array<std::atomic<std::uint32_t>, kLanes>, kBands> bandGainReductionWords{};
};
} // namespace tarvesh::dunmeresaucebuscomp
