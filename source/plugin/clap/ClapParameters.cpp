/*
 * Bridges a JUCE processor's parameters to CLAP's params extension. The constructor builds one
 * Record per parameter in processor order, holding its hashed id, module path, plain bounds,
 * default and flags, plus an id-to-index table sorted for binary search, and then listens to every
 * parameter. Host values come in through applyEvents under an Unreported guard, so the listener
 * callbacks they cause are not echoed back. Changes made inside the plug-in go from those
 * callbacks into the lock-free queue and leave as CLAP events in drainChanges. Any change that
 * cannot be queued or pushed sets lostChanges.
 */
#include "plugin/clap/ClapParameters.h"

#include "plugin/clap/ClapParameterIdentity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
// The change the current thread is making that must not be reported to the host one value at a
// time: a host value being applied (one parameter), a state being loaded or the user's change in
// the editor (all of them).
struct HostSideChange
{
    // Compared by address with this, so a guard held by one instance never silences another
    // instance's parameters on the same thread.
    const void* owner = nullptr;
    int parameterIndex = -1; ///< -1: every parameter of the owner
};
// thread_local, so a suppression set on one thread never hides changes that another thread makes
// meanwhile.
thread_local HostSideChange hostSideChange;

void copyText(const juce::String& text, char* destination, std::size_t capacity)
{
    // With no room at all, nothing is written, not even a terminator.
    if (capacity == 0)
        return;
    // The copy may end inside a multi-byte character only when the text is longer than the
    // host's field; CopyToUTF8 never splits one.
    text.copyToUTF8(destination, capacity);
}

juce::String parameterIdText(juce::AudioProcessorParameter& parameter)
{
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(&parameter))
        return hosted->getParameterID();
    // Parameters without a string id fall back to their index as text, so their CLAP id follows
    // their position in the processor.
    return juce::String(parameter.getParameterIndex());
}
} // namespace

ClapParameters::ClapParameters(juce::AudioProcessor& processor, ChangeQueuedCallback onChangeQueued)
    : queue(std::make_unique<ClapParameterChangeQueue<kQueueCapacity>>())
    , changeQueued(std::move(onChangeQueued))
{
    const auto& parameters = processor.getParameters();
    records.reserve(static_cast<std::size_t>(parameters.size()));
    indexById.reserve(static_cast<std::size_t>(parameters.size()));
    for (auto* parameter : parameters)
    {
        auto record = std::make_unique<Record>();
        record->parameter = parameter;
        // A parameter that is not a RangedAudioParameter keeps the Record's default bounds, and
        // toPlain reports it as its clamped 0..1 value.
        record->ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        const std::string idText = parameterIdText(*parameter).toStdString();
        record->id = clapParameterId(idText);
        record->module = clapParameterModulePath(idText);
        if (record->ranged != nullptr)
        {
            const auto& range = record->ranged->getNormalisableRange();
            record->minValue = range.start;
            record->maxValue = range.end;
        }
        // This must come after the bounds, since toPlain needs ranged set.
        record->defaultValue = toPlain(*record, parameter->getDefaultValue());
        if (parameter->isAutomatable())
            record->flags |= CLAP_PARAM_IS_AUTOMATABLE;
        // The stepped flag also makes toNormalised truncate incoming plain values.
        if (parameter->isDiscrete() || parameter->isBoolean())
            record->flags |= CLAP_PARAM_IS_STEPPED;
        // The index is taken before push_back, so it equals the record's position in records.
        indexById.emplace_back(record->id, records.size());
        records.push_back(std::move(record));
    }
    // Sorting by (id, index) lets indexOf binary-search. If two string ids hash alike, lower_bound
    // reaches the smaller index, so only that record answers to the id.
    std::sort(indexById.begin(), indexById.end());
    // Listeners are attached only once records is complete, since every callback indexes into it.
    for (auto& record : records)
        record->parameter->addListener(this);
}

ClapParameters::~ClapParameters()
{
    // Detaches from each parameter so none calls back into a destroyed object.
    for (auto& record : records)
        record->parameter->removeListener(this);
}

bool ClapParameters::getInfo(std::uint32_t index, clap_param_info_t& info) const
{
    if (index >= records.size())
        return false;
    const Record& record = *records[index];
    // Zeroing first clears every field not set below, including the text buffers.
    info = {};
    info.id = record.id;
    info.flags = record.flags;
    // The length limit leaves one byte for the terminator that copyText writes.
    copyText(record.parameter->getName(CLAP_NAME_SIZE - 1), info.name, sizeof(info.name));
    copyText(juce::String(record.module), info.module, sizeof(info.module));
    info.min_value = record.minValue;
    info.max_value = record.maxValue;
    info.default_value = record.defaultValue;
    return true;
}

bool ClapParameters::getValue(clap_id id, double& value) const
{
    const Record* record = recordOf(id);
    if (record == nullptr)
        return false;
    // JUCE holds the value normalised; the host gets it in plain units.
    value = toPlain(*record, record->parameter->getValue());
    return true;
}

bool ClapParameters::valueToText(clap_id id, double value, char* display, std::uint32_t size) const
{
    const Record* record = recordOf(id);
    // NaN or infinite values are refused before they reach the conversion.
    if (record == nullptr || display == nullptr || size == 0 || ! std::isfinite(value))
        return false;
    const auto& parameter = *record->parameter;
    // The label is appended after the length limit was applied, so copyText may cut the label
    // short.
    juce::String text = parameter.getText(toNormalised(*record, value), static_cast<int>(size) - 1);
    if (const juce::String label = parameter.getLabel(); label.isNotEmpty())
        text << " " << label;
    copyText(text, display, size);
    return true;
}

bool ClapParameters::textToValue(clap_id id, const char* display, double& value) const
{
    const Record* record = recordOf(id);
    if (record == nullptr || display == nullptr)
        return false;
    const float normalised = record->parameter->getValueForText(juce::String::fromUTF8(display));
    // Non-finite parse results are refused, so no NaN is returned as a plain value.
    if (! std::isfinite(normalised))
        return false;
    value = toPlain(*record, normalised);
    return true;
}

void ClapParameters::applyEvents(const clap_input_events_t* events)
{
    // A list missing either callback is ignored as a whole.
    if (events == nullptr || events->size == nullptr || events->get == nullptr)
        return;
    const std::uint32_t eventCount = events->size(events);
    for (std::uint32_t i = 0; i < eventCount; ++i)
    {
        const clap_event_header_t* header = events->get(events, i);
        // Events from other spaces or types, and headers too short for a param-value event, are
        // skipped before the reinterpret_cast reads one.
        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID
            || header->type != CLAP_EVENT_PARAM_VALUE || header->size < sizeof(clap_event_param_value_t))
            continue;
        const auto& event = *reinterpret_cast<const clap_event_param_value_t*>(header);
        const Record* record = recordOf(event.param_id);
        if (record == nullptr || ! std::isfinite(event.value))
            continue;
        auto& parameter = *record->parameter;
        const float normalised = toNormalised(*record, event.value);
        // An event that leaves the normalised value unchanged causes no set and no listener
        // traffic.
        if (parameter.getValue() == normalised)
            continue;
        // The guard covers only this parameter: this thread's callbacks for it are not queued back
        // to the host, but changes it triggers in other parameters still are.
        const Unreported fromHost(*this, parameter.getParameterIndex());
        parameter.setValue(normalised);
        // This notifies listeners, including this object, whose callback the guard then silences.
        parameter.sendValueChangedMessageToListeners(normalised);
    }
}

void ClapParameters::drainChanges(const clap_output_events_t* events)
{
    ClapParameterChange change;
    while (queue->pop(change))
    {
        // Without a usable output list, each change is still popped, so the queue empties, but it
        // is dropped and flagged lost.
        if (events == nullptr || events->try_push == nullptr || change.parameterIndex >= records.size())
        {
            lostChanges.store(true, std::memory_order_release);
            continue;
        }
        const Record& record = *records[change.parameterIndex];
        bool pushed = false;
        if (change.kind == ClapParameterChange::Kind::Value)
        {
            clap_event_param_value_t event{};
            event.header = { sizeof(event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = record.id;
            // The -1 wildcards make the value apply to the parameter as a whole, not to one note,
            // port, channel or key.
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = change.plainValue;
            pushed = events->try_push(events, &event.header);
        }
        else
        {
            clap_event_param_gesture_t event{};
            const auto type = change.kind == ClapParameterChange::Kind::GestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                                     : CLAP_EVENT_PARAM_GESTURE_END;
            event.header = { sizeof(event), 0, CLAP_CORE_EVENT_SPACE_ID, static_cast<std::uint16_t>(type), 0 };
            event.param_id = record.id;
            pushed = events->try_push(events, &event.header);
        }
        if (! pushed)
            lostChanges.store(true, std::memory_order_release);
    }
}

void ClapParameters::withoutReporting(const std::function<void()>& work)
{
    // The guard lasts only while work runs; its destructor restores whatever guard was active
    // before.
    const Unreported loading(*this);
    work();
}

ClapParameters::Unreported::Unreported(const ClapParameters& parameters, int parameterIndex) noexcept
    : previousOwner(hostSideChange.owner), previousIndex(hostSideChange.parameterIndex)
{
    hostSideChange = { &parameters, parameterIndex };
}

ClapParameters::Unreported::~Unreported()
{
    hostSideChange = { previousOwner, previousIndex };
}

std::size_t ClapParameters::indexOf(clap_id id) const noexcept
{
    // Pairing the id with index 0 makes lower_bound land on the first pair with that id, since
    // indices are never negative.
    const auto it = std::lower_bound(indexById.begin(), indexById.end(), std::pair<clap_id, std::size_t>{ id, 0 });
    // records.size() serves as the not-found result; recordOf maps it to null.
    return it != indexById.end() && it->first == id ? it->second : records.size();
}

double ClapParameters::toPlain(const Record& record, float normalised) const noexcept
{
    if (record.ranged == nullptr)
        return std::clamp(normalised, 0.0f, 1.0f);
    return record.ranged->convertFrom0to1(normalised);
}

float ClapParameters::toNormalised(const Record& record, double plain) const noexcept
{
    // CLAP reads a stepped parameter's value as an integer by truncation.
    double clamped = std::clamp(plain, record.minValue, record.maxValue);
    if ((record.flags & CLAP_PARAM_IS_STEPPED) != 0)
        clamped = std::trunc(clamped);
    if (record.ranged == nullptr)
        return static_cast<float>(clamped);
    return record.ranged->convertTo0to1(static_cast<float>(clamped));
}

const ClapParameters::Record* ClapParameters::recordOf(clap_id id) const noexcept
{
    const std::size_t index = indexOf(id);
    return index < records.size() ? records[index].get() : nullptr;
}

void ClapParameters::push(ClapParameterChange::Kind kind, std::uint32_t index, double plainValue) noexcept
{
    // A full queue drops the change and records the loss in lostChanges.
    if (! queue->push({ kind, index, plainValue }))
        lostChanges.store(true, std::memory_order_release);
}

bool ClapParameters::isReportedFromThisThread(int parameterIndex) const noexcept
{
    // With no guard, or another instance's guard, every change on this thread is reported.
    if (hostSideChange.owner != this)
        return true;
    // Index -1 silences every parameter of this instance; a specific index silences only that one.
    return hostSideChange.parameterIndex != -1 && hostSideChange.parameterIndex != parameterIndex;
}

void ClapParameters::parameterValueChanged(int parameterIndex, float newValue)
{
    // Indices outside records and changes this thread must not report are ignored.
    if (parameterIndex < 0 || static_cast<std::size_t>(parameterIndex) >= records.size()
        || ! isReportedFromThisThread(parameterIndex))
        return;
    const auto index = static_cast<std::uint32_t>(parameterIndex);
    const Record& record = *records[index];
    const double plain = toPlain(record, newValue);
    // A change outside a gesture (a hand-off, a reset) still reaches the host as one.
    if (record.gestureOpen.load(std::memory_order_acquire))
    {
        // Inside a gesture the begin was already queued by parameterGestureChanged, so only the
        // value goes out.
        push(ClapParameterChange::Kind::Value, index, plain);
    }
    else
    {
        push(ClapParameterChange::Kind::GestureBegin, index, 0.0);
        push(ClapParameterChange::Kind::Value, index, plain);
        push(ClapParameterChange::Kind::GestureEnd, index, 0.0);
    }
    // The callback runs on whichever thread changed the parameter, once per queued batch.
    if (changeQueued)
        changeQueued();
}

void ClapParameters::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    if (parameterIndex < 0 || static_cast<std::size_t>(parameterIndex) >= records.size()
        || ! isReportedFromThisThread(parameterIndex))
        return;
    const auto index = static_cast<std::uint32_t>(parameterIndex);
    // The flag is stored before the push, so it tracks the gesture even when the queue then drops
    // the event.
    records[index]->gestureOpen.store(gestureIsStarting, std::memory_order_release);
    push(gestureIsStarting ? ClapParameterChange::Kind::GestureBegin : ClapParameterChange::Kind::GestureEnd, index, 0.0);
    if (changeQueued)
        changeQueued();
}
} // namespace tarvesh::dunmeresaucebuscomp::clap
