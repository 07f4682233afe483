#pragma once

#include "plugin/WholeParameterSetSink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <span>
#include <vector>

// A format wrapper that takes whole sets and the user's edits, as ours do: it writes each set's
// values with notification and records the sets, the user's edits with what each reports, and
// the per-parameter reports it would have had to pass on otherwise. The processor finds it among
// its listeners (PluginProcessor::addListener).
namespace tarvesh::dunmeresaucebuscomp::test_support
{
class WholeSetFormat final : public juce::AudioProcessorListener, public WholeParameterSetSink
{
public:
    /// One of the user's edits: the values it reported, and the sets written inside it.
    struct UsersEdit
    {
        std::vector<ParameterWrite> changed;
        int setsInside = 0;
    };

    void writeWholeParameterSet(std::span<const ParameterWrite> writes) override
    {
        sets.emplace_back(writes.begin(), writes.end());
        if (editOpen)
            ++openEdit.setsInside;
        insideSet = true;
        for (std::size_t i = 0; i < writes.size(); ++i)
        {
            writes[i].parameter->setValueNotifyingHost(writes[i].normalisedValue);
            if (duringSet && sets.size() == 1 && i == writes.size() / 2)
                duringSet();
        }
        insideSet = false;
    }

    void beginUsersEdit() override
    {
        ++editsBegun;
        editOpen = true;
        openEdit = {};
    }

    void endUsersEdit(juce::AudioProcessor&, std::span<const ParameterWrite> changed) override
    {
        editOpen = false;
        openEdit.changed.assign(changed.begin(), changed.end());
        edits.push_back(openEdit);
    }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override
    {
        if (!insideSet && !editOpen)
            ++reportsOutsideSets;
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::vector<ParameterWrite>> sets;
    std::vector<UsersEdit> edits; ///< the ended ones
    int editsBegun = 0;
    /// Values reported one by one, outside sets and the user's edits.
    int reportsOutsideSets = 0;
    /// Runs once the first set is half written, inside the wrapper's write.
    std::function<void()> duringSet;

private:
    bool insideSet = false;
    bool editOpen = false;
    UsersEdit openEdit;
};
} // namespace tarvesh::dunmeresaucebuscomp::test_support
