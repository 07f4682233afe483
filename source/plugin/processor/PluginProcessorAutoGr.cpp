// Automatic gain-reduction targeting ("Auto GR"), its hand-offs to the band parameters, the
// channel-listen reset that follows a channel-mode change, and the deferred host notifications.
#include "parameters/VrelParameterIds.h"
#include "plugin/ChannelModeCode.h"
#include "plugin/JuceText.h"
#include "plugin/processor/BandAutoGrIds.h"
#include "plugin/processor/PluginProcessor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr float kQuietInputDbfs = -90.0f;
constexpr float kCloseEnoughDb = 0.5f;
constexpr float kDeadBandDb = 0.25f;
constexpr float kMaxErrorDb = 12.0f;
constexpr float kMinRate = 0.05f;
constexpr float kMinStepLimitDb = 0.01f;
constexpr float kMinSlope = 0.1f;
constexpr float kMaxThresholdOffsetDb = 60.0f;
constexpr float kUnreadableThresholdDb = -18.0f;
constexpr float kUnreadableRatio = 4.0f;
constexpr float kUnreadableTargetDb = 3.0f;
constexpr float kFallbackThresholdMinDb = -40.0f;
constexpr float kFallbackThresholdMaxDb = 20.0f;

/// The ratio of a ratio choice value, rounded to the nearest index and clamped to 0..6.
float ratioForChoice(float choice) noexcept
{
    static constexpr std::array<float, 7> kRatios{ 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 10.0f, 20.0f };
    if (!std::isfinite(choice))
        return kRatios[3];
    const float index = std::clamp(std::round(choice), 0.0f, 6.0f);
    return kRatios[static_cast<std::size_t>(index)];
}

/// Stores 0 unless the offset holds 0 already: only the audio thread sets an offset to anything
/// else, so a 0 it reads stays 0 until it writes again.
void clearOffset(std::atomic<float>& offset) noexcept
{
    if (std::bit_cast<std::uint32_t>(offset.load()) != 0u)
        offset.store(0.0f);
}

/// Whether the offsets settleAutoGrOff would clear for a band read +0 in `state`.
template <typename Reading>
bool offsetsReadClear(const Reading& state, std::size_t lane, std::size_t band, int mode) noexcept
{
    std::uint32_t bits = 0;
    for (std::size_t l = 0; l < state.makeupOffsetBits.size(); ++l)
        if (mode == 0 || l == lane)
            bits |= state.makeupOffsetBits[l][band] | state.thresholdOffsetBits[l][band];
    return bits == 0;
}

/// Whether every offset read +0 in `state`.
template <typename Reading>
bool offsetsReadClear(const Reading& state) noexcept
{
    std::uint32_t bits = 0;
    for (std::size_t l = 0; l < state.makeupOffsetBits.size(); ++l)
        for (std::size_t b = 0; b < state.makeupOffsetBits[l].size(); ++b)
            bits |= state.makeupOffsetBits[l][b] | state.thresholdOffsetBits[l][b];
    return bits == 0;
}

/// Raises a sequence number to `value`; never lowers it, whichever thread stores last.
void raiseTo(std::atomic<std::uint64_t>& sequence, std::uint64_t value) noexcept
{
    auto current = sequence.load();
    while (current < value && !sequence.compare_exchange_weak(current, value))
    {
    }
}
} // namespace

bool PluginProcessor::onMessageThread() const noexcept
{
    const auto messageThread = messageThreadId.load();
    return messageThread != nullptr && messageThread == juce::Thread::getCurrentThreadId();
}

int PluginProcessor::liveChannelMode(int fallback) const noexcept
{
    const float value = liveValue(channelModeRow);
    return std::isfinite(value) ? channelModeCode(value) : fallback;
}

bool PluginProcessor::inputIsQuiet() noexcept
{
    const float peakDb = core.telemetry(autoGrTelemetry).inputPeakDb;
    return !std::isfinite(peakDb) || peakDb <= kQuietInputDbfs;
}

void PluginProcessor::serviceAutoGrAfterBlock(int numSamples) noexcept
{
    serviceAutoGrAfterBlock(numSamples, nullptr);
}

void PluginProcessor::serviceAutoGrAfterBlock(int numSamples, const RuntimeStateReading* atBlockStart) noexcept
{
    const double rate = preparedSampleRate.load();
    if (numSamples <= 0 || !std::isfinite(rate) || !(rate > 0.0))
        return;

    // With every switch off as the last step read them (no raw value moved since: the count is
    // loaded before them) and every offset +0 at the start of the block, the step settles
    // nothing.
    const std::uint64_t changes = rawValueChanges.count();
    if (atBlockStart != nullptr && autoGrAllOffKnown && changes == autoGrAllOffChanges &&
        (atBlockStart->clear || offsetsReadClear(*atBlockStart)))
        return;
    bool allOff = true;

    constexpr int kUnreadable = -1;
    const int mode = liveChannelMode(kUnreadable);
    const int lanes = mode != kUnreadable && mode != 0 ? 2 : 1; // Stereo Linked steers lane A only
    const auto blockSeconds = static_cast<float>(static_cast<double>(numSamples) / rate);

    // A band whose switch is off needs neither its measured reduction nor the rest of the step.
    const int laneMode = mode == kUnreadable ? 0 : mode;
    for (int lane = 0; lane < lanes; ++lane)
        for (int band = 0; band < kBands; ++band)
        {
            const auto e = static_cast<std::size_t>(lane == 1 && laneMode != 0 ? 1 : 0);
            const auto b = static_cast<std::size_t>(band);
            if (!(liveValue(bandRows[e][b].autoGr) >= 0.5f))
            {
                if (atBlockStart == nullptr || !offsetsReadClear(*atBlockStart, e, b, laneMode))
                    settleAutoGrOff(e, b, laneMode);
            }
            else
            {
                allOff = false;
                updateAutoThresholdForTarget(lane, band, core.bandGainReductionDb(band, lane), blockSeconds);
            }
        }
    autoGrAllOffKnown = allOff;
    autoGrAllOffChanges = changes;
}

void PluginProcessor::settleAutoGrOff(std::size_t lane, std::size_t band, int mode) noexcept
{
    // Offsets are cleared only once the band is off: while its hand-off is under way (or its
    // switch listener has not run yet) they are still to be folded into the parameters.
    const int state = autoGrSwitchState[lane][band].load();
    if (state == kSwitchOn || state == kSwitchHandingOff)
        return;
    for (std::size_t l = 0; l < kLanes; ++l)
    {
        if (mode != 0 && l != lane)
            continue;
        clearOffset(runtimeMakeupOffsetDb[l][band]);
        clearOffset(runtimeThresholdOffsetDb[l][band]);
    }
}

bool PluginProcessor::updateAutoThresholdForTarget(int lane, int band, float measuredGrDb,
                                                   float elapsedSeconds) noexcept
{
    if (!std::isfinite(elapsedSeconds) || !(elapsedSeconds > 0.0f) || !std::isfinite(measuredGrDb))
        return false;
    band = std::clamp(band, 0, kBands - 1);

    const int mode = liveChannelMode(0);
    const auto e = static_cast<std::size_t>(lane == 1 && mode != 0 ? 1 : 0);
    const auto b = static_cast<std::size_t>(band);
    const auto& rows = bandRows[e][b];

    if (!(liveValue(rows.autoGr) >= 0.5f))
    {
        settleAutoGrOff(e, b, mode);
        return false;
    }

    if (inputIsQuiet())
        return false;

    // Automatic makeup follows the measured gain reduction; in Stereo Linked mode lane B
    // follows lane A.
    const float gainReduction = measuredGrDb > 0.0f ? measuredGrDb : 0.0f;
    runtimeMakeupOffsetDb[e][b].store(gainReduction);
    if (mode == 0)
        runtimeMakeupOffsetDb[1][b].store(gainReduction);

    const float elapsed = autoGrTimerSeconds[e][b].load() + elapsedSeconds;
    if (elapsed >= kAutoGrTimerCapSeconds)
    {
        autoGrTimerSeconds[e][b].store(kAutoGrTimerCapSeconds);
    }
    else
    {
        autoGrTimerSeconds[e][b].store(elapsed);
        if (elapsed < kAutoGrStepIntervalSeconds)
            return false;
    }

    const float targetLive = liveValue(rows.targetGrDb);
    const float target = std::isfinite(targetLive) ? targetLive : kUnreadableTargetDb;
    if (std::abs(target - gainReduction) <= kCloseEnoughDb)
        return false;

    const float stepRate = std::clamp(autoGrTimerSeconds[e][b].load(), kMinRate, kAutoGrTimerCapSeconds);
    if (!nudgeThresholdTowardTarget(static_cast<int>(e), band, measuredGrDb, target, stepRate))
        return false;
    autoGrTimerSeconds[e][b].store(0.0f);
    return true;
}

bool PluginProcessor::nudgeThresholdTowardTarget(int lane, int band, float measuredGrDb, float targetGrDb,
                                                 float rate) noexcept
{
    if (!std::isfinite(rate) || !(rate > 0.0f) || !std::isfinite(measuredGrDb) || !std::isfinite(targetGrDb))
        return false;

    const int mode = liveChannelMode(0);
    const auto e = static_cast<std::size_t>(lane == 1 && mode != 0 ? 1 : 0);
    const auto b = static_cast<std::size_t>(std::clamp(band, 0, kBands - 1));
    const auto& rows = bandRows[e][b];

    if (inputIsQuiet())
        return false;

    const float thresholdLive = liveValue(rows.thresholdDb);
    const float threshold = std::isfinite(thresholdLive) ? thresholdLive : kUnreadableThresholdDb;
    const float current = std::clamp(threshold + runtimeThresholdOffsetDb[e][b].load(),
                                     kFallbackThresholdMinDb, kFallbackThresholdMaxDb);
    const float ratioLive = liveValue(rows.ratio);
    const float ratio = std::isfinite(ratioLive) ? ratioForChoice(ratioLive) : kUnreadableRatio;

    const auto schema = getVrelParameterSchema();
    const bool hasRow = rows.thresholdDb < schema.size();
    const float lowest = hasRow ? schema[rows.thresholdDb].minValue : kFallbackThresholdMinDb;
    const float highest = hasRow ? schema[rows.thresholdDb].maxValue : kFallbackThresholdMaxDb;

    float error = targetGrDb - std::max(measuredGrDb, 0.0f);
    if (error < -kMaxErrorDb)
        error = -kMaxErrorDb;
    else if (error > kMaxErrorDb)
        error = kMaxErrorDb;
    else if (std::abs(error) <= kDeadBandDb)
        return false;

    // Too little gain reduction gives a negative step: the threshold goes down.
    const float steepness = 1.0f - 1.0f / ratio;
    const float slope = ratio > 1.001f && steepness > kMinSlope ? steepness : kMinSlope;
    const float limit = 2.0f * rate > kMinStepLimitDb ? 2.0f * rate : kMinStepLimitDb;
    const float step = std::clamp(-error / slope, -limit, limit);
    const float next = std::clamp(current + step, lowest, highest);
    if (next == current)
        return false;

    const float offset = std::clamp(next - threshold, -kMaxThresholdOffsetDb, kMaxThresholdOffsetDb);
    runtimeThresholdOffsetDb[e][b].store(offset);
    if (mode == 0)
        runtimeThresholdOffsetDb[1 - e][b].store(offset);
    return true;
}

bool PluginProcessor::recordAutoGrSwitch(int lane, int band, bool on) noexcept
{
    auto& state = autoGrSwitchState[static_cast<std::size_t>(lane)][static_cast<std::size_t>(band)];
    int old = state.load();
    for (;;)
    {
        const int next =
            on ? kSwitchOn : (old == kSwitchOn || old == kSwitchHandingOff ? kSwitchHandingOff : kSwitchOff);
        if (state.compare_exchange_weak(old, next))
            return !on && old == kSwitchOn;
    }
}

void PluginProcessor::parameterChanged(const juce::String& parameterID, float newValue)
{
    const auto id = detail::toStringView(parameterID);

    for (int lane = 0; lane < kLanes; ++lane)
    {
        for (int band = 0; band < kBands; ++band)
        {
            if (id != detail::bandParameterIds(lane, band).autoGr)
                continue;
            if (recordAutoGrSwitch(lane, band, newValue >= 0.5f))
            {
                handOffAutoGrToManual(lane, band);
                auto& state =
                    autoGrSwitchState[static_cast<std::size_t>(lane)][static_cast<std::size_t>(band)];
                int handingOff = kSwitchHandingOff;
                state.compare_exchange_strong(handingOff, kSwitchOff); // unless it went on again meanwhile
            }
            return;
        }
    }

    if (id == param_ids::msListen)
    {
        if (newValue == 0.0f && writingChannelListenReset.load())
            return; // the echo of the processor's own reset
        recordChannelListenRequest(newValue);
        return;
    }

    if (id == param_ids::channelMode)
    {
        const int mode = channelModeCode(newValue);
        if (mode == 1 || mode == 2)
            lastSplitChannelMode.store(mode);
        const int old = lastSeenChannelMode.exchange(mode);
        if (old < 0 || old == mode || channelListenParameter == nullptr)
            return;
        raiseTo(channelListenResetSequence, notificationSequence.fetch_add(1) + 1);
        // Silent write: the host hears of it from flushPendingChannelListenReset.
        juce::AudioProcessorParameter& channelListen = *channelListenParameter;
        channelListen.setValue(channelListenParameter->convertTo0to1(0.0f));
        if (onMessageThread())
            flushPendingChannelListenReset();
    }
}

void PluginProcessor::handOffAutoGrToManual(int lane, int band)
{
    // Stereo Linked (or an unreadable mode): lane A hands off both lanes, lane B nothing.
    const int mode = liveChannelMode(0);
    const int clampedLane = std::clamp(lane, 0, 1);
    if (mode == 0 && clampedLane != 0)
        return;
    const int firstLane = mode == 0 ? 0 : clampedLane;
    const int lastLane = mode == 0 ? 1 : clampedLane;
    const auto b = static_cast<std::size_t>(std::clamp(band, 0, kBands - 1));
    const auto schema = getVrelParameterSchema();

    // The sum of a live value (the row's default when unreadable) and an offset, within the row.
    const auto foldedValue = [this, &schema](std::size_t row, float offset)
    {
        const auto& spec = schema[row];
        const float live = liveValue(row);
        const float base = std::isfinite(live) ? live : spec.defaultValue;
        const float sum = std::isfinite(offset) ? base + offset : base;
        return std::clamp(sum, spec.minValue, spec.maxValue);
    };

    bool written = false;
    for (int laneIndex = firstLane; laneIndex <= lastLane; ++laneIndex)
    {
        const auto l = static_cast<std::size_t>(laneIndex);
        auto* threshold = autoGrThresholdParameters[l][b];
        auto* makeup = autoGrMakeupParameters[l][b];
        const auto& rows = bandRows[l][b];
        if (threshold == nullptr || makeup == nullptr || rows.thresholdDb >= schema.size() ||
            rows.makeupDb >= schema.size())
            continue;

        const float newThreshold = foldedValue(rows.thresholdDb, runtimeThresholdOffsetDb[l][b].load());
        const float newMakeup = foldedValue(rows.makeupDb, runtimeMakeupOffsetDb[l][b].load());

        // The pending value is what each parameter holds after the silent write, so the later
        // notification finds it unchanged and is always sent.
        threshold->setValue(threshold->convertTo0to1(newThreshold));
        makeup->setValue(makeup->convertTo0to1(newMakeup));
        pendingThresholdNormalised[l][b].store(threshold->getValue(), std::memory_order_relaxed);
        pendingMakeupNormalised[l][b].store(makeup->getValue(), std::memory_order_relaxed);
        written = true;
    }
    if (!written)
        return;

    std::uint32_t ticket = handoffTicket.fetch_add(1) + 1;
    if (ticket == 0) // after wrap-around; 0 means "nothing pending"
        ticket = handoffTicket.fetch_add(1) + 1;
    for (int laneIndex = firstLane; laneIndex <= lastLane; ++laneIndex)
    {
        const auto l = static_cast<std::size_t>(laneIndex);
        pendingHandoff[l][b].store(ticket, std::memory_order_release);
        runtimeThresholdOffsetDb[l][b].store(0.0f);
        runtimeMakeupOffsetDb[l][b].store(0.0f);
    }

    if (onMessageThread())
        flushPendingAutoGrHandoffs();
}

void PluginProcessor::flushPendingAutoGrHandoffs()
{
    if (!beginOwnWrite())
        return; // the timer tries again; a set being written clears what it covers
    writePendingAutoGrHandoffs();
    endOwnWrite();
}

void PluginProcessor::writePendingAutoGrHandoffs()
{
    for (std::size_t lane = 0; lane < kLanes; ++lane)
    {
        for (std::size_t band = 0; band < kBands; ++band)
        {
            auto ticket = pendingHandoff[lane][band].load(std::memory_order_acquire);
            auto* threshold = autoGrThresholdParameters[lane][band];
            auto* makeup = autoGrMakeupParameters[lane][band];
            if (ticket == 0 || threshold == nullptr || makeup == nullptr)
                continue;

            // A value somebody changed in the meantime is not sent.
            const float thresholdValue =
                pendingThresholdNormalised[lane][band].load(std::memory_order_relaxed);
            const float makeupValue = pendingMakeupNormalised[lane][band].load(std::memory_order_relaxed);
            if (threshold->getValue() == thresholdValue)
                threshold->setValueNotifyingHost(thresholdValue);
            if (makeup->getValue() == makeupValue)
                makeup->setValueNotifyingHost(makeupValue);

            // A newer hand-off of the band keeps its own ticket and is sent next time.
            pendingHandoff[lane][band].compare_exchange_strong(ticket, 0u);
        }
    }
}

void PluginProcessor::recordChannelListenRequest(float plainValue) noexcept
{
    requestedChannelListen.store(plainValue);
    raiseTo(channelListenRequestSequence, notificationSequence.fetch_add(1) + 1);
}

bool PluginProcessor::channelListenResetIsPending() const noexcept
{
    const auto reset = channelListenResetSequence.load();
    return channelListenRequestSequence.load() < reset && channelListenFlushedSequence.load() < reset;
}

void PluginProcessor::flushPendingChannelListenReset()
{
    if (!beginOwnWrite())
        return; // the timer tries again; a set being written brings its own channel listen
    writePendingChannelListenReset();
    endOwnWrite();
}

void PluginProcessor::writePendingChannelListenReset()
{
    const auto reset = channelListenResetSequence.load();
    if (channelListenRequestSequence.load() >= reset || channelListenFlushedSequence.load() >= reset ||
        channelListenParameter == nullptr)
        return;

    writingChannelListenReset.store(true);
    channelListenParameter->setValueNotifyingHost(channelListenParameter->convertTo0to1(0.0f));
    writingChannelListenReset.store(false);
    raiseTo(channelListenFlushedSequence, reset);

    // A channel-listen change that arrived meanwhile stands.
    if (channelListenRequestSequence.load() > reset)
        channelListenParameter->setValueNotifyingHost(
            channelListenParameter->convertTo0to1(requestedChannelListen.load()));
}

void PluginProcessor::timerCallback()
{
    // Timers fire on the message thread, which on Linux can move (e.g. to the host's thread
    // when an editor attaches): remember the current one.
    messageThreadId.store(juce::Thread::getCurrentThreadId());
    flushPendingChannelListenReset();
    flushPendingAutoGrHandoffs();
    parameterSetWriter.deliverKeptHostReports(); // when the host's run loop drives this timer
    // Loads and programs from a host thread of its own reach the undo history here.
    undoHistory.startAfterHostLoads();
    undoHistory.recordPresetName();
}

void PluginProcessor::resetAutoGrRuntimeOffsets() noexcept
{
    clearAutoGrRuntimeState(false);
}

void PluginProcessor::clearAutoGrRuntimeState(bool clearPendingHandoffs) noexcept
{
    for (std::size_t lane = 0; lane < kLanes; ++lane)
    {
        for (std::size_t band = 0; band < kBands; ++band)
        {
            if (clearPendingHandoffs)
                pendingHandoff[lane][band].store(0u);
            runtimeMakeupOffsetDb[lane][band].store(0.0f);
            runtimeThresholdOffsetDb[lane][band].store(0.0f);
            autoGrTimerSeconds[lane][band].store(kAutoGrStepIntervalSeconds);
        }
    }
}
} // namespace tarvesh::dunmeresaucebuscomp
