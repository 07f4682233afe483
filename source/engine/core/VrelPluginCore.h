#pragma once

#include "engine/core/VrelProcessBlock.h"
#include "engine/core/VrelSignalPath.h"
#include "engine/core/VrelSnapshotHandOver.h"
#include "engine/core/VrelSnapshotMirror.h"
#include "engine/core/VrelTelemetrySnapshot.h"
#include "parameters/VrelParameters.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace tarvesh::dunmeresaucebuscomp
{
/// The framework-free face of the audio engine: preparation, block processing, parameter
/// snapshots, state text load and save, factory preset recall, latency, telemetry and the
/// per-band gain reduction. Owns the signal path, the last sanitized parameter snapshot, the
/// current preset name and the flag that the last loaded state lacked parameters.
///
/// Threads:
/// - Audio thread: process; setParameterSnapshot (the per-block snapshot, applied at once);
///   telemetry, bandGainReductionDb and latencySamples.
/// - Any non-audio thread, at any time, also several at once: handOverParameterSnapshot,
///   loadState, recallFactoryPreset, saveState, presetName and currentParameters. A snapshot
///   handed over takes effect whole at the start of the next block, or in prepare or reset,
///   whichever comes first; a later snapshot replaces one still waiting, and setParameterSnapshot
///   on the audio thread replaces it too (the newest snapshot wins). The preset name and the
///   snapshot handed over with it change together under a short lock that only these non-audio
///   calls take (never the audio thread, and never while calling out), so saveState always
///   writes one whole candidate: the name with the newest values the core was given, whether or
///   not a block has taken them yet.
/// - The owning thread while no block is processing: prepare and reset (they apply a waiting
///   snapshot first).
/// - Any thread: telemetry, bandGainReductionDb, latencySamples, stateMissingParameters. Each
///   telemetry reader passes its own last good record.
class VrelPluginCore
{
public:
    static constexpr unsigned int kFactoryPresetCount = 20;

    /// Unprepared, default parameters, empty preset name, flag off.
    VrelPluginCore() noexcept = default;

    VrelPluginCore(const VrelPluginCore&) = delete;
    VrelPluginCore& operator=(const VrelPluginCore&) = delete;

    /// Applies a waiting snapshot, prepares the signal path for the rate in Hz and block size
    /// (unusable values give 48000 Hz and 512 samples) and hands it the stored parameters again.
    /// Allocates. Owning thread while no block is processing.
    void prepare(double sampleRate, int maxBlockSize);

    /// Applies a waiting snapshot and clears every stage's run-time state; parameters and preset
    /// name stay. Owning thread while no block is processing.
    void reset() noexcept;

    /// Runs one block through the signal path with flush-to-zero and denormals-are-zero set for
    /// the call, after applying a snapshot handed over from another thread. Blocks before prepare
    /// or that fail validation leave the audio untouched. Audio thread.
    void process(const VrelProcessBlock& block) noexcept;

    /// The engine's latency in samples (always 0). Any thread.
    int latencySamples() const noexcept { return signalPath.latencySamples(); }

    /// The newest whole telemetry picture with stateMissingParameters from the core's flag;
    /// lastGood is the caller's own last good record (start it as a default snapshot and never
    /// share it between threads). Any thread.
    VrelTelemetrySnapshot telemetry(VrelTelemetrySnapshot& lastGood) const noexcept;

    /// Smoothed gain reduction in dB (0 or more) of band 0..2 (low, mid, high) and lane 0..1
    /// (A, B) from the last block; 0 outside those ranges. Any thread.
    float bandGainReductionDb(int band, int lane) const noexcept
    {
        return signalPath.bandGainReductionDb(band, lane);
    }

    /// Sanitizes the snapshot and applies it at once; a snapshot still waiting from another
    /// thread is dropped. Audio thread between blocks, or any thread while no block can run.
    void setParameterSnapshot(const VrelParameters& snapshot) noexcept;

    /// How many snapshots setParameterSnapshot has been given (it wraps). A caller that gave
    /// the last one can tell from it that nobody gave another since. Same thread as
    /// setParameterSnapshot.
    std::uint64_t parameterSnapshotsGiven() const noexcept { return snapshotsGiven; }

    /// setParameterSnapshot with the very snapshot it was given last, without comparing it
    /// again: for a caller that knows its snapshot did not change (see
    /// parameterSnapshotsGiven). Same thread as setParameterSnapshot.
    void repeatParameterSnapshot() noexcept;

    /// Sanitizes the snapshot and hands it to the audio thread, where it takes effect whole at
    /// the start of the next block (or in prepare or reset); it goes with the current preset
    /// name. No allocation. Any non-audio thread.
    void handOverParameterSnapshot(const VrelParameters& snapshot) noexcept;

    /// Every field made valid (see the table in the source): floats finite and within range,
    /// codes within range, switches 0 or 1, quality 0, crossovers parked at their open edges.
    static VrelParameters sanitize(const VrelParameters& snapshot) noexcept;

    /// Parses a state text; on success sets the preset name and the missing-parameters flag and
    /// hands the state's parameters over. A text that does not parse changes nothing. Allocates.
    /// Non-audio thread.
    void loadState(const std::string& text);

    /// The state text of the preset name and the newest parameters the core was given (handed
    /// over or applied), read together. Allocates. Non-audio thread.
    std::string saveState() const;

    /// Hands factory preset `index` (0..19) over, names it and clears the missing-parameters
    /// flag; false, changing nothing, for a higher index. Non-audio thread.
    bool recallFactoryPreset(unsigned int index);

    /// The parameters in effect (the last applied snapshot), read whole. Non-audio thread.
    VrelParameters currentParameters() const noexcept { return publishedParameters.read().parameters; }

    /// The current preset's name: the one loadState or recallFactoryPreset set last. Allocates.
    /// Non-audio thread.
    std::string presetName() const;

    /// True when the last successfully loaded state lacked parameter ids. Any thread.
    bool stateMissingParameters() const noexcept
    {
        return loadedStateMissingParameters.load(std::memory_order_relaxed);
    }

    /// The value when finite, else the default.
    static float finiteOrDefault(float value, float defaultValue) noexcept;
    /// finiteOrDefault, then limited to minValue..maxValue.
    static float clampFloat(float value, float defaultValue, float minValue, float maxValue) noexcept;
    /// The code when not above maxCode, else the default.
    static std::uint8_t boundedCode(std::uint8_t code, std::uint8_t maxCode, std::uint8_t defaultCode) noexcept;

    VrelSignalPath signalPath;
    /// The snapshot in effect, always sanitized. Written and read by the thread that owns the
    /// engine (the audio thread while blocks run); other threads use currentParameters.
    VrelParameters parameters = makeDefaultVrelParameters();
    std::atomic<bool> loadedStateMissingParameters{ false };

private:
    /// A sanitized snapshot and the number of the hand-over it came with (0: the defaults the
    /// core starts with).
    struct NumberedParameters
    {
        VrelParameters parameters;
        std::uint32_t handOver;
    };
    static_assert(sizeof(NumberedParameters) == sizeof(VrelParameters) + sizeof(std::uint32_t),
                  "no padding: the record is compared and copied as words");

    /// Stores an already sanitized snapshot, publishes its copy (with the number of the last
    /// hand-over taken) for other threads and hands it to the signal path. Owning thread.
    void applyParameters(const VrelParameters& sanitized) noexcept;
    /// Applies the snapshot waiting in the hand-over, if any. Owning thread.
    void applyPendingSnapshot() noexcept;
    /// Drops a snapshot waiting in the hand-over (a newer one arrived on the owning thread);
    /// true when there was one. Owning thread.
    bool dropPendingSnapshot() noexcept;
    /// Numbers a sanitized snapshot, keeps it as the newest candidate and hands it over. Caller
    /// holds candidateMutex.
    void handOverLocked(const VrelParameters& sanitized) noexcept;

    VrelSnapshotHandOver<NumberedParameters> pendingParameters;
    VrelSnapshotMirror<NumberedParameters> publishedParameters{ NumberedParameters{ makeDefaultVrelParameters(), 0 } };
    /// The number of the last hand-over the owning thread took (applied or replaced), and the
    /// number published with the parameters in effect. Owning thread.
    std::uint32_t takenHandOver = 0;
    std::uint32_t publishedHandOver = 0;

    /// Guards the preset name and the newest snapshot handed over with it. Taken only by
    /// non-audio threads, never while calling out.
    mutable std::mutex candidateMutex;
    std::string currentPresetName;
    NumberedParameters candidate{ makeDefaultVrelParameters(), 0 };
    /// The last snapshot setParameterSnapshot was given, and whether the parameters in effect
    /// are still the ones it made (no hand-over applied since). Owning thread.
    VrelParameters lastSnapshot{};
    bool lastSnapshotInEffect = false;
    std::uint64_t snapshotsGiven = 0;
};
} // namespace tarvesh::dunmeresaucebuscomp
