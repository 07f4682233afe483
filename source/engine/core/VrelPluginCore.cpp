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

void VrelPluginCore::process(VrelProcessBlock block) noexcept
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
    // This snapshot is newer than anything another thread left waiting.
    pendingParameters.discard();
    // A host hands the same snapshot block after block: what it gives is in effect already.
    if (lastSnapshotInEffect && std::memcmp(&lastSnapshot, &snapshot, sizeof(VrelParameters)) == 0)
        return;
    lastSnapshot = snapshot;
    applyParameters(sanitize(snapshot));
    lastSnapshotInEffect = true;
}

void VrelPluginCore::handOverParameterSnapshot(const VrelParameters& snapshot) noexcept
{
    pendingParameters.handOver(sanitize(snapshot));
}

void VrelPluginCore::loadState(const std::string& text)
{
    VrelStatePayload payload = VrelStateSerializer::makeDefaultPayload();
    payload.entries.clear();
    payload.presetId.clear();
    const VrelStateReadResult result = VrelStateSerializer::deserialize(text, payload);
    if (!result.ok)
        return;
    loadedStateMissingParameters.store(result.missingParameters, std::memory_order_relaxed);
    presetName = payload.presetId;
    handOverParameterSnapshot(VrelStateSerializer::makeParameters(payload));
}

std::string VrelPluginCore::saveState() const
{
    return VrelStateSerializer::serialize(VrelStateSerializer::makePayload(currentParameters(), presetName));
}

bool VrelPluginCore::recallFactoryPreset(unsigned int index)
{
    if (index >= kFactoryPresetCount)
        return false;
    const detail::FactoryPreset& preset = detail::kFactoryPresets[index];
    presetName = std::string(preset.name);
    loadedStateMissingParameters.store(false, std::memory_order_relaxed);
    handOverParameterSnapshot(detail::makeFactoryPresetParameters(preset));
    return true;
}

void VrelPluginCore::applyParameters(const VrelParameters& sanitized) noexcept
{
    // Other threads read the copy; it is only rewritten when the snapshot changed.
    const bool changed = std::memcmp(&parameters, &sanitized, sizeof(VrelParameters)) != 0;
    parameters = sanitized;
    if (changed)
        publishedParameters.publish(parameters);
    signalPath.setParameters(parameters);
}

void VrelPluginCore::applyPendingSnapshot() noexcept
{
    VrelParameters waiting;
    if (!pendingParameters.take(waiting))
        return;
    applyParameters(waiting);
    lastSnapshotInEffect = false;
}
} // namespace tarvesh::dunmeresaucebuscomp
