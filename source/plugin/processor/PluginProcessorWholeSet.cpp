// Whole parameter sets (a program, a loaded state, an editor's set): one at a time whatever
// the threads, saved whole while they are written, and reported to the host as one change.
#include "plugin/processor/PluginProcessor.h"

#include <thread>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
float PluginProcessor::wholeSetNormalisedValue(const VrelParameters& parameters, std::size_t row) noexcept
{
    const auto& spec = getVrelParameterSchema()[row];
    return plainToVrelNormalizedValue(spec, sanitizeVrelPlainValue(spec, detail::valueAtRow(parameters, row)));
}

void PluginProcessor::writeWholeSet(WholeSet set)
{
    {
        std::unique_lock lock(stateMutex);
        if (set.displayName.has_value())
        {
            displayName = *set.displayName;
            currentProgram.store(programForName(displayName));
        }
        candidateSnapshot = heldSnapshot(set.parameters);
        const auto ticket = ++handedInSets;
        // A writer on another thread is done in a moment: the set waits for it and is written
        // here, on the caller's thread, so a host finds its values in place when its call returns.
        // A writer on this thread is further up this very call: it writes the set right after.
        ++setsWaiting;
        writerFinished.wait(lock, [this] { return !writerActive() || writerThread == std::this_thread::get_id(); });
        --setsWaiting;
        if (ticket != handedInSets)
            return; // a newer set came in meanwhile; its own thread writes it
        if (writerActive())
        {
            queuedSet = std::move(set);
            return;
        }
        takeWriterPlace(setWriterActive);
        wholeSetWrites.fetch_add(1, std::memory_order_relaxed);
        // The audio thread that sees a value of this set also sees the odd count.
        std::atomic_thread_fence(std::memory_order_release);
    }
    writeSetsWhileQueued(std::move(set));
}

void PluginProcessor::performUsersEdit(const std::function<void()>& change)
{
    // The change reaches the host (and the writer leaves the user's edit) even when it throws.
    struct ReportAtEnd
    {
        PluginProcessor& processor;
        ~ReportAtEnd() { processor.parameterSetWriter.endUsersEdit(processor); }
    };
    parameterSetWriter.beginUsersEdit(*this);
    const ReportAtEnd reportAtEnd{ *this };
    if (change)
        change();
}

bool PluginProcessor::writerActive() const noexcept
{
    return setWriterActive || ownWriteActive;
}

bool PluginProcessor::setPending() const noexcept
{
    return setWriterActive || setsWaiting > 0 || queuedSet.has_value();
}

void PluginProcessor::takeWriterPlace(bool& role) noexcept
{
    role = true;
    writerThread = std::this_thread::get_id();
}

void PluginProcessor::giveWriterPlaceBack(bool& role) noexcept
{
    role = false;
    writerThread = {};
    writerFinished.notify_all();
}

void PluginProcessor::writeSetsWhileQueued(WholeSet set)
{
    // The lock is not held while writing: the writes call the tree's listeners and the host,
    // which may call back in (a set handed in meanwhile on this thread waits in queuedSet).
    for (;;)
    {
        performWholeSet(set);
        const std::lock_guard lock(stateMutex);
        if (!queuedSet.has_value())
        {
            giveWriterPlaceBack(setWriterActive);
            wholeSetWrites.fetch_add(1, std::memory_order_release);
            return;
        }
        set = std::move(*queuedSet);
        queuedSet.reset();
    }
}

bool PluginProcessor::beginOwnWrite()
{
    const std::lock_guard lock(stateMutex);
    if (writerActive())
        return false;
    takeWriterPlace(ownWriteActive);
    return true;
}

void PluginProcessor::endOwnWrite()
{
    WholeSet set;
    {
        const std::lock_guard lock(stateMutex);
        if (!queuedSet.has_value())
        {
            giveWriterPlaceBack(ownWriteActive);
            return;
        }
        ownWriteActive = false;
        set = std::move(*queuedSet);
        queuedSet.reset();
        takeWriterPlace(setWriterActive);
        wholeSetWrites.fetch_add(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
    }
    writeSetsWhileQueued(std::move(set));
}

void PluginProcessor::performWholeSet(const WholeSet& set)
{
    if (set.coreProgram >= 0)
        core.recallFactoryPreset(static_cast<unsigned>(set.coreProgram));
    if (!set.coreStateText.empty())
        core.loadState(set.coreStateText);
    // The engine takes the whole set at its next block; the live values follow one by one.
    core.handOverParameterSnapshot(heldSnapshot(set.parameters));
    clearAutoGrRuntimeState(true);

    // Schema order: a band's threshold and makeup are written before its Auto GR switch, the
    // channel mode before channel listen.
    const auto schema = getVrelParameterSchema();
    std::vector<ParameterWrite> writes;
    writes.reserve(schema.size());
    for (std::size_t row = 0; row < schema.size(); ++row)
        if (hostParameters[row] != nullptr)
            writes.push_back({ hostParameters[row], wholeSetNormalisedValue(set.parameters, row) });
    parameterSetWriter.write(writes);

    // The channel listen just written stands, also against a reset that the channel-mode write
    // requested before it: the tree does not report a write that leaves the live value as it
    // was, so that write would otherwise not count as a newer change.
    if (channelListenParameter != nullptr)
        recordChannelListenRequest(static_cast<float>(channelListenParameter->getIndex()));
    dropHandoffsTheSetCovered();
    snapshotParametersToCore();
}

void PluginProcessor::dropHandoffsTheSetCovered() noexcept
{
    for (std::size_t lane = 0; lane < kLanes; ++lane)
    {
        for (std::size_t band = 0; band < kBands; ++band)
        {
            auto ticket = pendingHandoff[lane][band].load(std::memory_order_acquire);
            const auto* threshold = autoGrThresholdParameters[lane][band];
            const auto* makeup = autoGrMakeupParameters[lane][band];
            if (ticket == 0 || threshold == nullptr || makeup == nullptr)
                continue;
            // The switch went off inside the set with its offsets already cleared: the folded
            // values are the set's own, which the parameters and their live values hold.
            const auto& rows = bandRows[lane][band];
            const bool covered =
                threshold->getValue() == pendingThresholdNormalised[lane][band].load(std::memory_order_relaxed) &&
                makeup->getValue() == pendingMakeupNormalised[lane][band].load(std::memory_order_relaxed) &&
                liveValue(rows.thresholdDb) == threshold->convertFrom0to1(threshold->getValue()) &&
                liveValue(rows.makeupDb) == makeup->convertFrom0to1(makeup->getValue());
            if (covered)
                pendingHandoff[lane][band].compare_exchange_strong(ticket, 0u);
        }
    }
}
} // namespace tarvesh::dunmeresaucebuscomp
