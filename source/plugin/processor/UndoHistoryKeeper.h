#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace tarvesh::dunmeresaucebuscomp
{
/// Keeps the processor's undo history to what happened in this session: a state the host loads
/// (a session opening, a host preset) is where the history starts, never a step in it, and the
/// preset display name goes back and forth with the values on undo and redo.
///
/// The parameter tree records value changes into the undo manager from its timer on the message
/// thread, up to half a second after the write, and a host may load on a thread of its own. So a
/// load is only counted where it happens; the message thread, once no load is under way, records
/// what the tree still holds back and then empties the history.
///
/// Threads: HostLoad on any non-audio thread; everything else on the message thread.
class UndoHistoryKeeper
{
public:
    /// How the keeper reads the processor's preset display name (UTF-8 bytes as stored) and puts
    /// one back (with the program that goes with it).
    struct PresetName
    {
        std::function<std::string()> current;
        std::function<void(const std::string&)> restore;
    };

    /// Both must outlive the keeper.
    UndoHistoryKeeper(juce::UndoManager& undoManager, juce::AudioProcessorValueTreeState& tree, PresetName name);

    UndoHistoryKeeper(const UndoHistoryKeeper&) = delete;
    UndoHistoryKeeper& operator=(const UndoHistoryKeeper&) = delete;

    /// A state the host loads, from construction to destruction. Any non-audio thread.
    class HostLoad
    {
    public:
        explicit HostLoad(UndoHistoryKeeper& keeperToUse) noexcept : keeper(keeperToUse) { keeper.hostLoadBegins(); }
        ~HostLoad() { keeper.hostLoadEnds(); }
        HostLoad(const HostLoad&) = delete;
        HostLoad& operator=(const HostLoad&) = delete;

    private:
        UndoHistoryKeeper& keeper;
    };

    /// When a host load ended since the last call and none is under way: records every value the
    /// tree holds back, empties the undo history and opens a fresh step, so nothing before or of
    /// the load can be undone. The loaded name is the history's name from then on.
    void startAfterHostLoads();
    /// A preset display name that changed since the history last took it becomes an action of the
    /// undo step open now: undoing the step brings back the name from before, redoing it the new
    /// one. Nothing while the undo manager undoes or redoes.
    void recordPresetName();
    /// What the tree holds back and a changed preset name, recorded into the step open now: what
    /// to do before a step begins or is undone.
    void recordPending();

private:
    class PresetNameChange;

    void hostLoadBegins() noexcept;
    void hostLoadEnds() noexcept;
    /// Has the tree record every value change it still holds back into the undo step open now.
    void recordWhatTheTreeHoldsBack();
    /// Puts a name back from undo or redo.
    void restoreName(const std::string& name);

    juce::UndoManager& undoManager;
    juce::AudioProcessorValueTreeState& tree;
    PresetName presetName;
    std::atomic<std::uint64_t> loadsBegun{ 0 };
    std::atomic<std::uint64_t> loadsEnded{ 0 };
    std::uint64_t loadsTakenIn = 0; ///< message thread only
    std::string historyName;        ///< message thread only
};
} // namespace tarvesh::dunmeresaucebuscomp
