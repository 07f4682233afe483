/*
 * Builds the processor and handles its teardown, bus rules and fixed host queries. The constructor
 * builds the parameter tree over the undo manager and caches each schema row's raw atomic and host
 * parameter. It registers the change counter on every parameter, and the processor itself on
 * channel mode, channel listen and the six Auto GR switches. It then replays the current switch
 * and channel-mode values through parameterChanged before starting the timer and giving the core
 * its first snapshot. The destructor stops the timer first, then removes the same listeners.
 */
#include "plugin/processor/PluginProcessor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/JuceText.h"
#include "plugin/processor/BandAutoGrIds.h"

#include <cmath>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
std::size_t rowOf(std::string_view id) noexcept
{
    // A missing id gives a row that liveValue treats as unreadable.
    return vrelParameterRowIndex(findVrelParameter(id));
}

bool isMonoOrStereo(const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

juce::AudioProcessor::BusesProperties PluginProcessor::makeBuses()
{
    return BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withInput("Sidechain", juce::AudioChannelSet::stereo(), false)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor(makeBuses()), apvts(*this, &undoManager, "VrelState", createParameterLayout())
{
    // Each switch starts unseen, so the replay below counts as a first sighting.
    for (auto& lane : autoGrSwitchState)
        for (auto& state : lane)
            state.store(kSwitchUnseen);
    // Known only when construction runs on JUCE's message thread; otherwise it stays null until
    // the timer records its own thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThreadId.store(juce::Thread::getCurrentThreadId());

    // Must come before the replay, which reads rows through liveValue.
    cacheRawParameters();
    for (const VrelParameterSpec& spec : getVrelParameterSchema())
        apvts.addParameterListener(detail::toJuceString(spec.id), &rawValueChanges);
    // This stays null when the id is missing or the parameter is not a choice.
    channelListenParameter = dynamic_cast<juce::AudioParameterChoice*>(
        apvts.getParameter(detail::toJuceString(param_ids::msListen)));
    channelModeRow = rowOf(param_ids::channelMode);

    apvts.addParameterListener(detail::toJuceString(param_ids::channelMode), this);
    apvts.addParameterListener(detail::toJuceString(param_ids::msListen), this);

    // A first sighting of each switch only primes the bookkeeping: it never hands off.
    const auto replayValue = [this](std::size_t row)
    {
        // A missing or non-finite row replays as 0.
        const float value = liveValue(row);
        return std::isfinite(value) ? value : 0.0f;
    };
    for (int lane = 0; lane < kLanes; ++lane)
    {
        for (int band = 0; band < kBands; ++band)
        {
            const auto ids = detail::bandParameterIds(lane, band);
            const auto l = static_cast<std::size_t>(lane);
            const auto b = static_cast<std::size_t>(band);
            bandRows[l][b] = { rowOf(ids.thresholdDb), rowOf(ids.makeupDb), rowOf(ids.ratio),
                               rowOf(ids.targetGrDb), rowOf(ids.autoGr) };
            // Either pointer is null when the tree lacks that id.
            autoGrThresholdParameters[l][b] = apvts.getParameter(detail::toJuceString(ids.thresholdDb));
            autoGrMakeupParameters[l][b] = apvts.getParameter(detail::toJuceString(ids.makeupDb));

            const auto switchId = detail::toJuceString(ids.autoGr);
            apvts.addParameterListener(switchId, this);
            parameterChanged(switchId, replayValue(bandRows[l][b].autoGr));
        }
    }
    // Channel mode is replayed last, after all six switches are primed.
    parameterChanged(detail::toJuceString(param_ids::channelMode), replayValue(channelModeRow));

    // This goes to the base class directly, past the overridden addListener that routes format
    // wrappers through the writer.
    juce::AudioProcessor::addListener(&parameterSetWriter.usersEditListener());
    startTimer(kTimerIntervalMs);
    core.setParameterSnapshot(snapshotFromApvts()); // no block can run yet
}

PluginProcessor::~PluginProcessor()
{
    // Stopping the timer first keeps a callback from running while the listeners are being
    // removed.
    stopTimer();
    juce::AudioProcessor::removeListener(&parameterSetWriter.usersEditListener());
    for (int lane = 0; lane < kLanes; ++lane)
        for (int band = 0; band < kBands; ++band)
            apvts.removeParameterListener(detail::toJuceString(detail::bandParameterIds(lane, band).autoGr),
                                          this);
    apvts.removeParameterListener(detail::toJuceString(param_ids::msListen), this);
    apvts.removeParameterListener(detail::toJuceString(param_ids::channelMode), this);
    for (const VrelParameterSpec& spec : getVrelParameterSchema())
        apvts.removeParameterListener(detail::toJuceString(spec.id), &rawValueChanges);
}

const juce::String PluginProcessor::getName() const
{
    return "KestovaBusComp";
}

bool PluginProcessor::supportsDoublePrecisionProcessing() const
{
    return true;
}

double PluginProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool PluginProcessor::acceptsMidi() const
{
    return false;
}

bool PluginProcessor::producesMidi() const
{
    return false;
}

bool PluginProcessor::isMidiEffect() const
{
    return false;
}

bool PluginProcessor::hasEditor() const
{
    return true;
}

bool PluginProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // A layout without a main input or output counts as disabled, which fails both tests below.
    const auto mainIn =
        layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.inputBuses.getReference(0);
    const auto mainOut = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                       : layouts.outputBuses.getReference(0);
    // Stereo in with mono out is a mono track in a host that keeps the track's width (Ardour's
    // strict I/O): the main bus carries one signal, the first input channel, as a mono main does.
    const bool matching = mainIn == mainOut && isMonoOrStereo(mainIn);
    const bool monoOfStereo =
        mainIn == juce::AudioChannelSet::stereo() && mainOut == juce::AudioChannelSet::mono();
    if (!matching && !monoOfStereo)
        return false;

    // Only the second input bus is treated as a sidechain. Example: stereo in and out with a 5.1
    // sidechain is rejected, while a disabled sidechain passes.
    if (layouts.inputBuses.size() >= 2)
    {
        const auto& sidechain = layouts.inputBuses.getReference(1);
        if (!sidechain.isDisabled() && !isMonoOrStereo(sidechain))
            return false;
    }
    return true;
}

void PluginProcessor::cacheRawParameters()
{
    const auto schema = getVrelParameterSchema();
    for (std::size_t row = 0; row < schema.size(); ++row)
    {
        const auto id = detail::toJuceString(schema[row].id);
        // Both lookups give null for an id the tree lacks; liveValue then yields NaN for that row.
        rawParameters[row] = apvts.getRawParameterValue(id);
        hostParameters[row] = apvts.getParameter(id);
    }
}

void PluginProcessor::addListener(juce::AudioProcessorListener* listener)
{
    // The writer may hand back a listener of its own in place of a wrapper that takes whole sets,
    // so the base class holds whatever it returns.
    juce::AudioProcessor::addListener(parameterSetWriter.listenerAdded(listener));
}

void PluginProcessor::removeListener(juce::AudioProcessorListener* listener)
{
    // The writer is asked for the registered pointer before it forgets the pairing, so these two
    // lines must stay in this order.
    juce::AudioProcessor::removeListener(parameterSetWriter.registeredFor(listener));
    parameterSetWriter.listenerRemoved(listener);
}

void PluginProcessor::setIHostApplication(Steinberg::FUnknown* hostApplication)
{
    parameterSetWriter.hostApplicationOffered(hostApplication);
}

std::int32_t PluginProcessor::queryIAudioProcessor(const Steinberg::TUID wanted, void** object)
{
    return audioProcessorTearOff.answer(wanted, object);
}

float PluginProcessor::liveValue(std::size_t row) const noexcept
{
    // A row out of range, such as kVrelParameterCount from a missing id, or a row without an
    // atomic gives NaN.
    if (row >= rawParameters.size() || rawParameters[row] == nullptr)
        return std::numeric_limits<float>::quiet_NaN();
    const float value = rawParameters[row]->load(std::memory_order_relaxed);
    // Infinities become NaN as well, so callers need only one isfinite test.
    return std::isfinite(value) ? value : std::numeric_limits<float>::quiet_NaN();
}
} // namespace tarvesh::dunmeresaucebuscomp

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // JUCE's format wrappers call this factory and take ownership of the new processor.
    return new tarvesh::dunmeresaucebuscomp::PluginProcessor();
}
