/*
 * Merges every parameter value change recorded into one undo step into a single action. The
 * constructor snapshots each child's value. Each time the undo manager offers to coalesce a later
 * action, takeInChanges compares the children again and folds what moved into one entry per
 * parameter, and a new action takes over the same Changes object. perform replays the last values
 * in order of first change; undo restores the first values in reverse.
 */
#include "plugin/processor/CoalescedParameterChanges.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
struct CoalescedParameterChanges::Changes
{
    struct Entry
    {
        juce::ValueTree parameter;
        juce::var before;
        juce::var after;
    };

    Changes(const juce::ValueTree& stateToWatch, const juce::Identifier& property)
        : state(stateToWatch)
        , valueProperty(property)
    {
        // Only the children present now are watched; a child added later has no slot in lastSeen
        // and is never compared.
        const auto count = static_cast<std::size_t>(state.getNumChildren());
        lastSeen.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            lastSeen.push_back(state.getChild(static_cast<int>(i)).getProperty(valueProperty));
        entryOf.assign(count, -1);
        entries.reserve(count);
    }

    /// Compares every watched value with the one last seen and records what moved; true when
    /// anything did.
    bool takeInChanges()
    {
        bool moved = false;
        // Taking the smaller count keeps the loop inside lastSeen if the tree gained children, and
        // inside the tree if it lost some.
        const auto count = std::min(lastSeen.size(), static_cast<std::size_t>(state.getNumChildren()));
        for (std::size_t i = 0; i < count; ++i)
        {
            const juce::ValueTree parameter = state.getChild(static_cast<int>(i));
            const juce::var& value = parameter.getProperty(valueProperty);
            // var equality compares values, so writing the value already held records nothing.
            // Example: a child reads 0.5, then is set to 0.7, then 0.9. The first pass adds the
            // entry {0.5, 0.7}, the second only moves its after value to 0.9, so undo restores 0.5
            // and redo sets 0.9.
            if (value == lastSeen[i])
                continue;
            if (entryOf[i] < 0)
            {
                entryOf[i] = static_cast<int>(entries.size());
                entries.push_back({ parameter, lastSeen[i], value });
            }
            else
            {
                entries[static_cast<std::size_t>(entryOf[i])].after = value;
            }
            lastSeen[i] = value;
            moved = true;
        }
        return moved;
    }

    int sizeInBytes() const noexcept
    {
        // An estimate: the object itself, one var and one index per watched child, and one Entry
        // per changed parameter; heap storage held inside the vars is not counted.
        return static_cast<int>(sizeof(Changes) + lastSeen.size() * (sizeof(juce::var) + sizeof(int))
                                + entries.size() * sizeof(Entry));
    }

    juce::ValueTree state;
    juce::Identifier valueProperty;
    std::vector<juce::var> lastSeen; ///< each child's value when last compared
    std::vector<int> entryOf;        ///< each child's index in entries, or -1
    std::vector<Entry> entries;      ///< in the order of first change
};

CoalescedParameterChanges::CoalescedParameterChanges(const juce::ValueTree& state,
                                                     const juce::Identifier& valueProperty)
    : CoalescedParameterChanges(std::make_unique<Changes>(state, valueProperty))
{
}

CoalescedParameterChanges::CoalescedParameterChanges(std::unique_ptr<Changes> changesToHold)
    : changes(std::move(changesToHold))
    , units(static_cast<int>(sizeof(CoalescedParameterChanges)) + changes->sizeInBytes())
{
}

CoalescedParameterChanges::~CoalescedParameterChanges() = default;

bool CoalescedParameterChanges::perform()
{
    if (changes != nullptr)
        for (auto& entry : changes->entries)
            entry.parameter.setProperty(changes->valueProperty, entry.after, nullptr);
    return true;
}

bool CoalescedParameterChanges::undo()
{
    if (changes != nullptr)
        for (auto entry = changes->entries.rbegin(); entry != changes->entries.rend(); ++entry)
            entry->parameter.setProperty(changes->valueProperty, entry->before, nullptr);
    return true;
}

int CoalescedParameterChanges::getSizeInUnits()
{
    return units;
}

juce::UndoableAction* CoalescedParameterChanges::createCoalescedAction(juce::UndoableAction* next)
{
    // changes is null once it has moved into a successor, so this emptied action refuses any
    // further merge.
    if (next == nullptr || changes == nullptr || ! changes->takeInChanges())
        return nullptr;
    // The undo manager deletes this action and `next` once it holds the one returned; the
    // changes move over, and this action keeps the size it was added with.
    return new CoalescedParameterChanges(std::move(changes));
}

std::size_t CoalescedParameterChanges::changedParameterCount() const noexcept
{
    // An action whose changes moved on reports zero.
    return changes != nullptr ? changes->entries.size() : 0;
}
} // namespace tarvesh::dunmeresaucebuscomp
