// The processor's audio road: preparation, release, the block entries and the per-block
// parameter snapshot.
#include "plugin/processor/PluginProcessor.h"
#include "plugin/ScopedFlushDenormals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <type_traits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
/// Crossover values at which an enabled outer band's crossover counts as parked at its
/// parameter limit, and the open band edges the engine reads for a parked crossover.
constexpr float kLowMidParkLimitHz = 40.0f;
constexpr float kMidHighParkLimitHz = 8000.0f;
constexpr float kOpenLowEdgeHz = 20.0f;
constexpr float kOpenHighEdgeHz = 20000.0f;

/// Host channel pointers of one block: the main bus (processed in place) and the sidechain.
template <typename Sample>
struct HostChannels
{
    std::array<Sample*, 2> main{};
    std::array<const Sample*, 2> sidechain{};
    int mainCount = 0;
    int sidechainCount = 0;
};

/// Plain per-sample conversion between precisions: no dither, no scaling.
template <typename From, typename To>
void convertSamples(const From* source, To* destination, int samples) noexcept
{
    for (int i = 0; i < samples; ++i)
        destination[i] = static_cast<To>(source[i]);
}
} // namespace

void PluginProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const double rate = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : kFallbackSampleRate;
    const int maxSamples =
        maximumExpectedSamplesPerBlock <= 0 ? 1 : std::min(maximumExpectedSamplesPerBlock, kMaxBlockSize);
    preparedSampleRate.store(rate);
    preparedBlockSize.store(maxSamples);

    for (auto* scratch : { &mainScratch, &sidechainScratch })
        for (auto& channel : *scratch)
            channel.assign(static_cast<std::size_t>(maxSamples), 0.0f);

    core.prepare(rate, maxSamples);
    core.setParameterSnapshot(snapshotFromApvts()); // no block runs during preparation
    coreHoldsBlockParameters = false;
    updateLatencyFromCore();
    prepared.store(true);
}

void PluginProcessor::releaseResources()
{
    prepared.store(false);
    preparedSampleRate.store(0.0);
    preparedBlockSize.store(0);
    resetAutoGrRuntimeOffsets();
    core.reset();
    setLatencySamples(0);
}

void PluginProcessor::reset()
{
    // What releaseResources and prepareToPlay leave, without either: the core's stages return to
    // silence and the Auto GR offsets to 0 with the timers at one step; a snapshot handed over
    // meanwhile is taken on the way (the core applies it first).
    resetAutoGrRuntimeOffsets();
    core.reset();
}

template <typename Sample>
void PluginProcessor::clearUnusedOutputs(juce::AudioBuffer<Sample>& buffer) const
{
    if (buffer.hasBeenCleared())
        return;
    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();
    for (int channel = std::max(ins, outs); channel < channels; ++channel)
        buffer.clear(channel, 0, samples);
    for (int channel = ins; channel < std::min(outs, channels); ++channel)
        buffer.clear(channel, 0, samples);
}

void PluginProcessor::clearUnusedOutputChannels(juce::AudioBuffer<float>& buffer) const
{
    clearUnusedOutputs(buffer);
}

void PluginProcessor::clearUnusedOutputChannels(juce::AudioBuffer<double>& buffer) const
{
    clearUnusedOutputs(buffer);
}

int PluginProcessor::mainChannelCount() const
{
    const auto* bus = getBusCount(false) > 0 ? getBus(false, 0) : nullptr;
    return bus == nullptr ? 0 : std::min(bus->getNumberOfChannels(), 2);
}

int PluginProcessor::activeSidechainChannelCount() const noexcept
{
    if (getBusCount(true) < 2)
        return 0;
    const auto* bus = getBus(true, 1);
    if (bus == nullptr || !bus->isEnabled())
        return 0;
    return std::max(bus->getNumberOfChannels(), 0);
}

bool PluginProcessor::hasActiveExternalSidechain() const
{
    return activeSidechainChannelCount() > 0;
}

void PluginProcessor::processorLayoutsChanged()
{
    layoutChanges.fetch_add(1, std::memory_order_release);
    audioProcessorTearOff.layoutChanged();
}

const PluginProcessor::BlockChannels& PluginProcessor::channelsForBlock() noexcept
{
    // The count is loaded before the layout is read: a change it missed moves it again.
    const std::uint32_t changes = layoutChanges.load(std::memory_order_acquire);
    if (blockChannelsKnown && changes == blockChannelsLayout)
        return blockChannels;
    BlockChannels taken;
    taken.mainCount = mainChannelCount();
    for (int c = 0; c < taken.mainCount; ++c)
        taken.main[static_cast<std::size_t>(c)] = getChannelIndexInProcessBlockBuffer(false, 0, c);
    taken.sidechainCount = std::min(activeSidechainChannelCount(), 2);
    for (int c = 0; c < taken.sidechainCount; ++c)
        taken.sidechain[static_cast<std::size_t>(c)] = getChannelIndexInProcessBlockBuffer(true, 1, c);
    blockChannels = taken;
    blockChannelsLayout = changes;
    blockChannelsKnown = true;
    return blockChannels;
}

template <typename Sample>
void PluginProcessor::processThroughCore(juce::AudioBuffer<Sample>& buffer)
{
    const ScopedFlushDenormals noDenormals;
    clearUnusedOutputChannels(buffer);

    const int samples = buffer.getNumSamples();
    if (!prepared.load() || samples <= 0)
        return;
    constexpr bool isDouble = std::is_same_v<Sample, double>;
    if (isDouble && samples > preparedBlockSize.load())
        return; // the scratch holds exactly the prepared size

    // While a whole set is being written the live values are part old, part new: the core keeps
    // the set handed to it until the writing is over, and a snapshot taken across its start is
    // not used either.
    const std::uint32_t writes = wholeSetWrites.load(std::memory_order_acquire);
    const bool wholeSetInProgress = (writes & 1u) != 0;
    if (!wholeSetInProgress)
    {
        bool unchanged = false;
        const VrelParameters& live = blockSnapshot(unchanged);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (wholeSetWrites.load(std::memory_order_relaxed) != writes)
        {
            coreHoldsBlockParameters = false;
        }
        else if (unchanged && coreHoldsBlockParameters && core.parameterSnapshotsGiven() == coreSnapshotsGiven)
        {
            // The core still holds this very record: it only takes care of a waiting hand-over.
            core.repeatParameterSnapshot();
            coreSnapshotsGiven = core.parameterSnapshotsGiven();
        }
        else
        {
            core.setParameterSnapshot(live);
            coreSnapshotsGiven = core.parameterSnapshotsGiven();
            coreHoldsBlockParameters = true;
        }
    }

    // Main bus, processed in place; channels beyond the second stay as the host gave them.
    HostChannels<Sample> host;
    const int bufferChannels = buffer.getNumChannels();
    const BlockChannels& channels = channelsForBlock();
    for (int c = 0; c < channels.mainCount; ++c)
    {
        const int index = channels.main[static_cast<std::size_t>(c)];
        if (index < 0 || index >= bufferChannels)
            break;
        host.main[static_cast<std::size_t>(c)] = buffer.getWritePointer(index);
        host.mainCount = c + 1;
    }
    if (host.mainCount == 0)
        return;

    for (int c = 0; c < channels.sidechainCount; ++c)
    {
        const int index = channels.sidechain[static_cast<std::size_t>(c)];
        if (index < 0 || index >= bufferChannels)
            break;
        host.sidechain[static_cast<std::size_t>(c)] = buffer.getReadPointer(index);
        host.sidechainCount = c + 1;
    }

    std::array<float*, 2> main{};
    std::array<const float*, 2> sidechain{};
    if constexpr (isDouble)
    {
        // The engine works in single precision: plain per-sample conversion, no dither.
        for (int c = 0; c < host.mainCount; ++c)
        {
            auto* scratch = mainScratch[static_cast<std::size_t>(c)].data();
            convertSamples(host.main[static_cast<std::size_t>(c)], scratch, samples);
            main[static_cast<std::size_t>(c)] = scratch;
        }
        for (int c = 0; c < host.sidechainCount; ++c)
        {
            auto* scratch = sidechainScratch[static_cast<std::size_t>(c)].data();
            convertSamples(host.sidechain[static_cast<std::size_t>(c)], scratch, samples);
            sidechain[static_cast<std::size_t>(c)] = scratch;
        }
    }
    else
    {
        main = host.main;
        sidechain = host.sidechain;
    }

    VrelProcessBlock block{};
    block.mainChannels = main.data();
    block.sidechainChannels = host.sidechainCount > 0 ? sidechain.data() : nullptr;
    block.mainChannelCount = host.mainCount;
    block.sidechainChannelCount = host.sidechainCount;
    block.numSamples = samples;
    core.process(block);

    // The set being written clears the Auto GR state; steps meanwhile would fold into it.
    if (!wholeSetInProgress)
        serviceAutoGrAfterBlock(samples, &blockRuntimeState);
    updateLatencyFromCore();

    if constexpr (isDouble)
        for (int c = 0; c < host.mainCount; ++c)
            convertSamples(main[static_cast<std::size_t>(c)], host.main[static_cast<std::size_t>(c)],
                           samples);
}

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ThreadMark::Scope processing(processingBlock);
    processThroughCore(buffer);
    parameterSetWriter.flushOutputReports(*this);
}

void PluginProcessor::processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    const ThreadMark::Scope processing(processingBlock);
    processThroughCore(buffer);
    parameterSetWriter.flushOutputReports(*this);
}

void PluginProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ThreadMark::Scope processing(processingBlock);
    const ScopedFlushDenormals noDenormals;
    clearUnusedOutputChannels(buffer);
    parameterSetWriter.flushOutputReports(*this);
}

void PluginProcessor::processBlockBypassed(juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    const ThreadMark::Scope processing(processingBlock);
    const ScopedFlushDenormals noDenormals;
    clearUnusedOutputChannels(buffer);
    parameterSetWriter.flushOutputReports(*this);
}

template <typename RowValue>
VrelParameters PluginProcessor::snapshotFromRows(RowValue&& valueOfRow) const noexcept
{
    VrelParameters p = makeDefaultVrelParameters();
    const auto schema = getVrelParameterSchema();
    for (std::size_t row = 0; row < schema.size(); ++row)
        detail::assignParameterAtRow(p, row, sanitizeVrelPlainValue(schema[row], valueOfRow(row)));
    p.quality = 0;

    // A crossover parked at its limit opens the enabled outer band's edge.
    if (p.bandLowEnable == 1)
        for (float* hz : { &p.crossoverALowMidHz, &p.crossoverBLowMidHz })
            if (*hz <= kLowMidParkLimitHz)
                *hz = kOpenLowEdgeHz;
    if (p.bandHighEnable == 1)
        for (float* hz : { &p.crossoverAMidHighHz, &p.crossoverBMidHighHz })
            if (*hz >= kMidHighParkLimitHz)
                *hz = kOpenHighEdgeHz;
    return p;
}

bool PluginProcessor::readRawValues(RawValues& values) const noexcept
{
    const auto schema = getVrelParameterSchema();
    std::uint32_t differs = 0;
    for (std::size_t row = 0; row < schema.size(); ++row)
    {
        const auto* raw = rawParameters[row];
        const float value = raw != nullptr ? raw->load(std::memory_order_relaxed) : schema[row].defaultValue;
        const auto bits = std::bit_cast<std::uint32_t>(value);
        differs |= bits ^ values[row];
        values[row] = bits;
    }
    return differs != 0;
}

VrelParameters PluginProcessor::parametersFromRawValues(const RawValues& values) const noexcept
{
    return snapshotFromRows([&values](std::size_t row) { return std::bit_cast<float>(values[row]); });
}


PluginProcessor::RuntimeStateReading PluginProcessor::readRuntimeState() const noexcept
{
    RuntimeStateReading state;
    for (std::size_t lane = 0; lane < kLanes; ++lane)
        for (std::size_t band = 0; band < kBands; ++band)
        {
            state.handoff[lane][band] = pendingHandoff[lane][band].load(std::memory_order_acquire);
            state.makeupOffsetBits[lane][band] =
                std::bit_cast<std::uint32_t>(runtimeMakeupOffsetDb[lane][band].load(std::memory_order_relaxed));
            state.thresholdOffsetBits[lane][band] =
                std::bit_cast<std::uint32_t>(runtimeThresholdOffsetDb[lane][band].load(std::memory_order_relaxed));
        }
    state.channelListenReset = channelListenResetIsPending();
    std::uint32_t words = 0;
    for (std::size_t lane = 0; lane < kLanes; ++lane)
        for (std::size_t band = 0; band < kBands; ++band)
            words |= state.handoff[lane][band] | state.makeupOffsetBits[lane][band] |
                     state.thresholdOffsetBits[lane][band];
    state.clear = words == 0;
    return state;
}

bool PluginProcessor::runtimeStateMoved(const RuntimeStateReading& kept) const noexcept
{
    // Loaded in readRuntimeState's order. With every kept word 0 (the usual case) any live word
    // that is not 0 is a move. Both loops run every block: unrolled, they are straight loads.
    std::uint32_t moved = 0;
    if (kept.clear)
    {
#pragma GCC unroll 2
        for (std::size_t lane = 0; lane < kLanes; ++lane)
#pragma GCC unroll 3
            for (std::size_t band = 0; band < kBands; ++band)
                moved |= pendingHandoff[lane][band].load(std::memory_order_acquire) |
                         std::bit_cast<std::uint32_t>(runtimeMakeupOffsetDb[lane][band].load(std::memory_order_relaxed)) |
                         std::bit_cast<std::uint32_t>(runtimeThresholdOffsetDb[lane][band].load(std::memory_order_relaxed));
    }
    else
    {
#pragma GCC unroll 2
        for (std::size_t lane = 0; lane < kLanes; ++lane)
#pragma GCC unroll 3
            for (std::size_t band = 0; band < kBands; ++band)
                moved |= pendingHandoff[lane][band].load(std::memory_order_acquire) | kept.handoff[lane][band] |
                         (std::bit_cast<std::uint32_t>(runtimeMakeupOffsetDb[lane][band].load(std::memory_order_relaxed)) ^
                          kept.makeupOffsetBits[lane][band]) |
                         (std::bit_cast<std::uint32_t>(
                              runtimeThresholdOffsetDb[lane][band].load(std::memory_order_relaxed)) ^
                          kept.thresholdOffsetBits[lane][band]);
    }
    return moved != 0 || channelListenResetIsPending() != kept.channelListenReset;
}

void PluginProcessor::applyRuntimeState(VrelParameters& p) const noexcept
{
    applyRuntimeState(p, readRuntimeState());
}

void PluginProcessor::applyRuntimeState(VrelParameters& p, const RuntimeStateReading& state) const noexcept
{
    for (std::size_t lane = 0; lane < kLanes; ++lane)
    {
        for (std::size_t band = 0; band < kBands; ++band)
        {
            auto& record = p.bands[vrelBandIndex(band, lane)];
            if (state.handoff[lane][band] == 0)
            {
                record.autoMakeupOffsetDb = std::bit_cast<float>(state.makeupOffsetBits[lane][band]);
                record.autoThresholdOffsetDb = std::bit_cast<float>(state.thresholdOffsetBits[lane][band]);
                continue;
            }
            // Until the host hears of a hand-off the live raw values still hold the old setting;
            // the parameters themselves already hold the handed-off values.
            const auto* threshold = autoGrThresholdParameters[lane][band];
            const auto* makeup = autoGrMakeupParameters[lane][band];
            if (threshold != nullptr && makeup != nullptr)
            {
                const float thresholdValue =
                    pendingThresholdNormalised[lane][band].load(std::memory_order_relaxed);
                const float makeupValue = pendingMakeupNormalised[lane][band].load(std::memory_order_relaxed);
                if (threshold->getValue() == thresholdValue)
                    record.thresholdDb = threshold->convertFrom0to1(thresholdValue);
                if (makeup->getValue() == makeupValue)
                    record.makeupDb = makeup->convertFrom0to1(makeupValue);
            }
            record.autoMakeupOffsetDb = 0.0f;
            record.autoThresholdOffsetDb = 0.0f;
        }
    }

    if (state.channelListenReset)
        p.msListen = 0;
}

VrelParameters PluginProcessor::snapshotFromApvts() const noexcept
{
    RawValues values{};
    readRawValues(values);
    VrelParameters p = parametersFromRawValues(values);
    applyRuntimeState(p);
    return p;
}

const VrelParameters& PluginProcessor::blockSnapshot(bool& unchanged) noexcept
{
    // Sanitizing 90 values is the same work for the same values: it runs again only when one
    // of them changed, and they are read again only when the change count moved (it is loaded
    // before them, so a change it missed moves it again for a later block). The runtime state
    // (offsets, hand-offs, a pending reset) is read anew; the record is rebuilt only when it or
    // a raw value moved, or a hand-off waits or waited when it was built (its values live in the
    // parameters themselves).
    bool sanitizedAgain = false;
    const std::uint64_t changes = rawValueChanges.count();
    if (changes != blockRawValueChanges || !blockRawValuesKnown)
    {
        blockRawValueChanges = changes;
        if (readRawValues(blockRawValues) || !blockRawValuesKnown)
        {
            blockRawValuesKnown = true;
            blockSanitizedValues = parametersFromRawValues(blockRawValues);
            sanitizedAgain = true;
        }
    }
    unchanged = blockParametersKnown && !sanitizedAgain && !runtimeStateMoved(blockRuntimeState);
    if (unchanged)
        return blockParameters;
    const RuntimeStateReading state = readRuntimeState();
    blockRuntimeState = state;
    blockParameters = blockSanitizedValues;
    applyRuntimeState(blockParameters, state);
    blockParametersKnown = true;
    return blockParameters;
}

VrelParameters PluginProcessor::heldSnapshot(const VrelParameters& parameters) const noexcept
{
    const auto schema = getVrelParameterSchema();
    return snapshotFromRows(
        [&](std::size_t row)
        {
            const auto& spec = schema[row];
            const auto* parameter = hostParameters[row];
            if (parameter == nullptr)
                return spec.defaultValue;
            // The parameter stores the value snapped to its range; the tree reads it back from
            // the parameter's normalised value.
            const float written = wholeSetNormalisedValue(parameters, row);
            return parameter->convertFrom0to1(parameter->convertTo0to1(parameter->convertFrom0to1(written)));
        });
}

void PluginProcessor::snapshotParametersToCore()
{
    // Blocks may be running: the core takes the snapshot whole at the start of its next block.
    core.handOverParameterSnapshot(snapshotFromApvts());
}

void PluginProcessor::updateLatencyFromCore()
{
    const int latency = core.latencySamples();
    if (latency != getLatencySamples())
        setLatencySamples(latency);
}
} // namespace tarvesh::dunmeresaucebuscomp
