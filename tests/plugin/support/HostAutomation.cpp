/*
 * Drives random host automation into a PluginProcessor through either the VST3 road (setting
 * parameters directly) or a CLAP parameter bridge, and runs it in blocks with a message-loop turn
 * after each run. The constructor gathers the automatable parameters in schema order, with CLAP
 * ids at the same index. It also sizes the index distribution to them and wires a
 * clap_input_events_t whose callbacks read this object's fixed event array, so deliver fills and
 * applies events without allocating. automateBlocks runs each batch of blocks on its own thread
 * and joins it before calling recordAndRunMessages, so audio-thread writes and message-thread
 * recording never overlap.
 */
#include "support/HostAutomation.h"

#include "parameters/VrelParameterSchema.h"
#include "plugin/JuceText.h"
#include "plugin/clap/ClapParameterIdentity.h"
#include "plugin/editor/bindings/ParameterUndoSteps.h"
#include "ui_pro/support/MessageLoopSteps.h"

#include <algorithm>
#include <thread>

namespace tarvesh::dunmeresaucebuscomp::test_support
{
const char* hostRoadName(HostRoad road) noexcept
{
    return road == HostRoad::Vst3 ? "VST3 wrapper" : "CLAP wrapper";
}

RandomHostAutomation::RandomHostAutomation(PluginProcessor& processor, HostRoad hostRoad, unsigned seed)
    : road(hostRoad)
    , random(seed)
{
    // Only the CLAP road has a bridge; deliver later uses its null-ness to decide whether to apply
    // the collected events.
    if (road == HostRoad::Clap)
        clapParameters = std::make_unique<clap::ClapParameters>(processor, nullptr);
    const auto& schema = getVrelParameterSchema();
    for (const VrelParameterSpec& row : schema)
    {
        // Rows that are not automatable, or whose id the tree lacks, are skipped, so automatable
        // and clapIds always grow together and share indices.
        if (row.automatable == 0)
            continue;
        if (auto* parameter = processor.apvts.getParameter(detail::toJuceString(row.id)))
        {
            automatable.push_back(parameter);
            clapIds.push_back(clap::clapParameterId(row.id));
        }
    }
    // The range is inclusive: with 12 parameters it draws 0 to 11; an empty list gets 0 to 0,
    // which deliver never uses because it returns early.
    pick = std::uniform_int_distribution<std::size_t>(0, automatable.empty() ? 0 : automatable.size() - 1);
    // The callbacks cast ctx back to this object and read clapEventCount and clapEvents directly,
    // so the list always shows the current block's events.
    clapEventList.ctx = this;
    clapEventList.size = [](const clap_input_events_t* list)
    { return static_cast<const RandomHostAutomation*>(list->ctx)->clapEventCount; };
    clapEventList.get = [](const clap_input_events_t* list, std::uint32_t index) -> const clap_event_header_t*
    { return &static_cast<const RandomHostAutomation*>(list->ctx)->clapEvents[index].header; };
}

RandomHostAutomation::~RandomHostAutomation() = default;

void RandomHostAutomation::deliver(int events) noexcept
{
    if (automatable.empty())
        return;
    // Reset each block so the events of the previous block are not applied again.
    clapEventCount = 0;
    // The cap keeps clapEvents from overflowing: asking for 100 events yields 64.
    for (int i = 0; i < std::min(events, kMaxEventsPerBlock); ++i)
    {
        // An index and then a value are drawn for every event on both roads, so one seed gives the
        // same stream whichever road is used.
        const std::size_t index = pick(random);
        auto& parameter = *automatable[index];
        const float normalised = value(random);
        if (road == HostRoad::Vst3)
        {
            if (parameter.getValue() != normalised)
                parameter.setValueNotifyingHost(normalised);
            continue;
        }
        auto& event = clapEvents[clapEventCount++];
        event = {};
        // The event's time is its position i in the block.
        event.header = { sizeof(event), static_cast<std::uint32_t>(i), CLAP_CORE_EVENT_SPACE_ID,
                         CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = clapIds[index];
        // -1 in note_id, port_index, channel and key is CLAP's wildcard, so the value is not tied
        // to any note.
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        // CLAP value events carry plain values, so the normalised draw is converted into the
        // parameter's range.
        event.value = parameter.convertFrom0to1(normalised);
    }
    if (clapParameters != nullptr)
        clapParameters->applyEvents(&clapEventList);
}

std::vector<float> liveRawValues(PluginProcessor& processor,
                                 const std::vector<juce::RangedAudioParameter*>& parameters)
{
    std::vector<float> values;
    for (auto* parameter : parameters)
        values.push_back(processor.apvts.getRawParameterValue(parameter->paramID)->load());
    return values;
}

void automateBlocks(PluginProcessor& processor, RandomHostAutomation& automation, int blocks,
                    int eventsPerBlock, int blocksPerTurn)
{
    for (int block = 0; block < blocks; block += blocksPerTurn)
    {
        // The last run can be shorter: 3750 blocks in turns of 4 give 937 runs of 4, then one of
        // 2.
        const int run = std::min(blocksPerTurn, blocks - block);
        std::thread audio(
            [&]
            {
                for (int b = 0; b < run; ++b)
                    automation.deliver(eventsPerBlock);
            });
        // Joined before the message turn, so the recording sees every value the run set.
        audio.join();
        recordAndRunMessages(processor);
    }
}

void recordAndRunMessages(PluginProcessor& processor)
{
    recordPendingParameterChanges(processor.apvts);
    ui_pro::uitest::dispatchReadyMessages(256);
}
} // namespace tarvesh::dunmeresaucebuscomp::test_support
