#include "engine/core/VrelPluginCore.h"

#include "dsp/ScopedDenormalFlush.h"
#include "parameters/VrelFactoryPresets.h"
#include "parameters/VrelStateSerializer.h"

#include <cstring>

namespace tarvesh::dunmeresaucebuscomp
{
void VrelPluginCore::prepare(double sampleRate, int maxBlockSize)
{
    applyPendingSnapshot();
    signalPath.prepare(sampleRate, maxBlockSize);
    signalPath.setParameters(parameters);
}

void VrelPluginCore::reset() noexcept
{
    applyPendingSnapshot();
    signalPath.reset();
}

void VrelPluginCore::process(const VrelProcessBlock& block) noexcept
{
    const tarvesh::dsp::ScopedDenormalFlush flushDenormals;
    applyPendingSnapshot();
    signalPath.process(block);
}

VrelTelemetrySnapshot VrelPluginCore::telemetry(VrelTelemetrySnapshot& lastGood) const noexcept
{
    VrelTelemetrySnapshot snapshot = signalPath.telemetry(lastGood);
    snapshot.stateMissingParameters = stateMissingParameters();
    return snapshot;
}

void VrelPluginCore::setParameterSnapshot(const VrelParameters& snapshot) noexcept
{
    // A host hands the same snapshot block after block: what it gives is in effect already,
    // and giving it again is repeating it.
    if (!lastSnapshotInEffect || std::memcmp(&lastSnapshot, &snapshot, sizeof(VrelParameters)) != 0)
    {
        lastSnapshot = snapshot;
        lastSnapshotInEffect = false;
    }
    repeatParameterSnapshot();
}

void VrelPluginCore::repeatParameterSnapshot() noexcept
{
    ++snapshotsGiven;
    if (!dropPendingSnapshot() && lastSnapshotInEffect)
        return;
    applyParameters(sanitize(lastSnapshot));
    lastSnapshotInEffect = true;
}

bool VrelPluginCore::dropPendingSnapshot() noexcept
{
    NumberedParameters replaced;
    if (!pendingParameters.take(replaced))
        return false;
    takenHandOver = replaced.handOver;
    return true;
}

void VrelPluginCore::handOverParameterSnapshot(const VrelParameters& snapshot) noexcept
{
    const VrelParameters sanitized = sanitize(snapshot);
    const std::lock_guard lock(candidateMutex);
    handOverLocked(sanitized);
}

void VrelPluginCore::loadState(const std::string& text)
{
    VrelStatePayload payload = VrelStateSerializer::makeDefaultPayload();
    payload.entries.clear();
    payload.presetId.clear();
    const VrelStateReadResult result = VrelStateSerializer::deserialize(text, payload);
    if (!result.ok)
        return;
    const VrelParameters sanitized = sanitize(VrelStateSerializer::makeParameters(payload));
    const std::lock_guard lock(candidateMutex);
    loadedStateMissingParameters.store(result.missingParameters, std::memory_order_relaxed);
    currentPresetName = std::move(payload.presetId);
    handOverLocked(sanitized);
}

std::string VrelPluginCore::saveState() const
{
    std::string name;
    VrelParameters values;
    {
        // The audio thread never holds the lock, so the mirror is read without waiting on it
        // for longer than one publish.
        const std::lock_guard lock(candidateMutex);
        name = currentPresetName;
        const NumberedParameters inEffect = publishedParameters.read();
        // Once a block has taken the newest hand-over, what is in effect is at least as new.
        values = inEffect.handOver == candidate.handOver ? inEffect.parameters : candidate.parameters;
    }
    return VrelStateSerializer::serialize(VrelStateSerializer::makePayload(values, name));
}

std::string VrelPluginCore::presetName() const
{
    const std::lock_guard lock(candidateMutex);
    return currentPresetName;
}

bool VrelPluginCore::recallFactoryPreset(unsigned int index)
{
    if (index >= kFactoryPresetCount)
        return false;
    const detail::FactoryPreset& preset = detail::kFactoryPresets[index];
    const VrelParameters sanitized = sanitize(detail::makeFactoryPresetParameters(preset));
    std::string name(preset.name);
    const std::lock_guard lock(candidateMutex);
    currentPresetName = std::move(name);
    loadedStateMissingParameters.store(false, std::memory_order_relaxed);
    handOverLocked(sanitized);
    return true;
}

void VrelPluginCore::handOverLocked(const VrelParameters& sanitized) noexcept
{
    std::uint32_t number = candidate.handOver + 1;
    if (number == 0) // 0 stands for the starting defaults
        number = 1;
    candidate = { sanitized, number };
    // One producer at a time (the lock), so the hand-over never waits for a free slot.
    pendingParameters.handOver(candidate);
}

void VrelPluginCore::applyParameters(const VrelParameters& sanitized) noexcept
{
    // Other threads read the copy; it is only rewritten when it changed.
    const NumberedParameters next{ sanitized, takenHandOver };
    const bool changed = std::memcmp(&parameters, &sanitized, sizeof(VrelParameters)) != 0 ||
                         publishedHandOver != takenHandOver;
    parameters = sanitized;
    publishedHandOver = takenHandOver;
    if (changed)
        publishedParameters.publish(next);
    signalPath.setParameters(parameters);
}

void VrelPluginCore::applyPendingSnapshot() noexcept
{
    NumberedParameters waiting;
    if (!pendingParameters.take(waiting))
        return;
    takenHandOver = waiting.handOver;
    applyParameters(waiting.parameters);
    lastSnapshotInEffect = false;
}
} // namespace tarvesh::dunmeresaucebuscomp
