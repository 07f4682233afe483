#pragma once

#include "engine/core/VrelPluginCore.h"
#include "engine/core/VrelTelemetrySnapshot.h"
#include "parameters/VrelParameterSchema.h"
#include "parameters/VrelParameters.h"
#include "plugin/processor/RawParameterChangeCounter.h"
#include "plugin/processor/UndoHistoryKeeper.h"
#include "plugin/processor/UndoStepCoalescer.h"
#include "plugin/processor/WholeParameterSetWriter.h"
#include "plugin/vst3/Vst3AudioProcessorTearOff.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
/// The host-facing audio processor: buses, the 90 host parameters, the per-block parameter
/// snapshot into the core, automatic gain-reduction targeting ("Auto GR") with its deferred
/// hand-offs, the factory programs and the state chunk. Every call into the audio engine goes
/// through `core`.
///
/// Threads: the host's audio thread runs the block entries and the Auto GR step; construction,
/// preparation and the editor run on a non-audio thread, which on Linux is not always JUCE's
/// message thread. Every program, state and preset-name entry may be called from any non-audio
/// thread at any time, also from several at once (a host's thread, the editor, a CLAP wrapper's
/// own message thread). Every word the audio thread shares is atomic and it takes no lock. The
/// preset display name, the program and the whole parameter set they go with change together
/// under a short lock that only those non-audio entries take, never while calling the host, the
/// parameter tree's listeners or the editor. Whole parameter sets (a program, a loaded state, an
/// editor's set) are written one at a time, each on the thread that hands it in (a VST3 host
/// finds the values in place when its call returns): a set handed in while another thread writes
/// waits for that writer, one handed in by the writing thread itself (from inside the write)
/// follows right after, and the newest set wins. A saved state is always one
/// whole candidate: the name with the values of its set, also while that set is being written.
/// The host hears of a whole set as one change of all values, not as one edit per parameter; of
/// a change the user makes in the editor (performUsersEdit) as the user's edit of each value.
/// Two-by-three members are indexed [lane][band]: lane 0 A, 1 B; band 0 low, 1 mid, 2 high.
class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::Timer,
                        public juce::VST3ClientExtensions
{
public:
    static constexpr int kLanes = 2;
    static constexpr int kBands = 3;

    template <typename T>
    using LaneBandArray = std::array<std::array<T, kBands>, kLanes>;

    /// Values of `autoGrSwitchState`: a band's switch as the processor last saw it. A band is
    /// handing off from the moment its switch is seen going off until its offsets are folded
    /// into its parameters; the Auto GR step clears offsets only when the band is off.
    static constexpr int kSwitchUnseen = -1;
    static constexpr int kSwitchOff = 0;
    static constexpr int kSwitchOn = 1;
    static constexpr int kSwitchHandingOff = 2;

    /// Seconds of processed audio between two threshold steps of a band, and the timer value
    /// that every reset leaves so that the first qualifying block after it may step at once.
    static constexpr float kAutoGrStepIntervalSeconds = 0.2f;
    static constexpr float kAutoGrTimerCapSeconds = 1.0f;
    static constexpr int kTimerIntervalMs = 20;
    static constexpr int kMaxBlockSize = 8192;
    static constexpr double kFallbackSampleRate = 48000.0;

    /// Declares the buses, builds the parameter tree, primes the listeners and hands a first
    /// snapshot to the core. Message thread.
    PluginProcessor();
    /// Stops the timer and removes the listeners. Message thread.
    ~PluginProcessor() override;

    PluginProcessor(const PluginProcessor&) = delete;
    PluginProcessor& operator=(const PluginProcessor&) = delete;

    // Host interface (juce::AudioProcessor), in the order of that class.
    /// "KestovaBusComp".
    const juce::String getName() const override;
    /// Sanitizes rate (48000 for an unusable one) and block size (1..8192), sizes the double
    /// path's scratch, prepares the core and hands it a snapshot. Message thread.
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    /// Marks the processor unprepared, resets the Auto GR runtime state and the core, reports
    /// latency 0. Message thread.
    void releaseResources() override;
    /// One host block through the core, then the Auto GR step; the values waiting to reach a VST3
    /// host as output parameter changes go to the wrapper. Audio thread.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /// The same road through float scratch; a block longer than the prepared size passes
    /// untouched. Audio thread.
    void processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    /// Clears unused outputs; values waiting for a VST3 host go out as in processBlock. Audio
    /// thread.
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /// Clears unused outputs; values waiting for a VST3 host go out as in processBlock. Audio
    /// thread.
    void processBlockBypassed(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    /// A new editor holding this processor; the host owns it. Message thread. Defined with the
    /// editor (editor/PluginEditorFactory.cpp).
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    /// 20: the factory presets.
    int getNumPrograms() override;
    int getCurrentProgram() override;
    /// Loads factory preset 0..19 into every host parameter and the core; other indices are
    /// ignored. Any non-audio thread.
    void setCurrentProgram(int index) override;
    /// The factory preset's name for 0..19, else empty.
    const juce::String getProgramName(int index) override;
    /// Does nothing: the factory names are fixed.
    void changeProgramName(int index, const juce::String& newName) override;
    /// The state text of the preset name and the parameters that go with it (while a whole set
    /// is being written, the values of that set), UTF-8 without a terminating zero. A switch or
    /// a choice that a host left between two steps is first written onto the step the state
    /// keeps, so the values the host reads are the ones it saves. Any non-audio thread.
    void getStateInformation(juce::MemoryBlock& destData) override;
    /// Restores a state chunk as a whole set; a chunk that does not parse changes nothing. A state
    /// the host loads (not the editor's paste or A/B switch) starts the undo history afresh. Any
    /// non-audio thread.
    void setStateInformation(const void* data, int sizeInBytes) override;
    /// Main in equals main out, mono or stereo, or stereo in with mono out (a mono track that
    /// keeps its width: the main bus carries its first input channel); the sidechain disabled,
    /// mono or stereo.
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    /// Format wrappers listen to the processor; one that takes whole parameter sets (our CLAP
    /// wrapper, JUCE's VST3 edit controller) gets the processor's programs and states that way.
    /// Non-audio thread.
    void addListener(juce::AudioProcessorListener* listener) override;
    void removeListener(juce::AudioProcessorListener* listener) override;
    /// Clears the engine's run-time state (filters, envelopes, smoothing, meters) and the Auto GR
    /// runtime offsets, as a fresh activation leaves them; every parameter value, the snapshot
    /// handed to the core and pending hand-offs stay. Neither allocates nor locks: the audio
    /// thread while no block runs (CLAP's reset), or the thread that stops processing.
    void reset() override;
    /// JUCE's VST3 wrapper offers the host's context just before its edit controller starts
    /// listening: the host's name tells whether it may be asked to restart from inside its own
    /// calls. The host's UI thread.
    void setIHostApplication(Steinberg::FUnknown* hostApplication) override;
    /// Counts the change, so the block road takes its channel indices anew, and tells the VST3
    /// tear-off. Any non-audio thread.
    void processorLayoutsChanged() override;
    /// JUCE's VST3 component asks here first for each interface: our IAudioProcessor tear-off
    /// answers IAudioProcessor once the module's factory bound it. Any thread.
    std::int32_t queryIAudioProcessor(const Steinberg::TUID wanted, void** object) override;

    /// Listener of the channel mode, channel listen and the six Auto GR switches. Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override;
    /// Every 20 ms: the channel-listen reset, then the Auto GR hand-offs, then restarts a VST3 host
    /// could not take before (when the host's run loop drives the message thread), then the undo
    /// history: started afresh after a host's load, a preset name changed elsewhere recorded.
    /// Message thread.
    void timerCallback() override;

    /// One host parameter per schema row, in schema order.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    /// Refills `rawParameters` from the tree in schema order. Message thread.
    void cacheRawParameters();

    // Block processing.
    /// Clears output channels that carry no input. Audio thread.
    void clearUnusedOutputChannels(juce::AudioBuffer<float>& buffer) const;
    /// Clears output channels that carry no input. Audio thread.
    void clearUnusedOutputChannels(juce::AudioBuffer<double>& buffer) const;
    /// The 90 live values sanitized into one record, with crossover parking, pending hand-off
    /// values, the runtime offsets and a pending channel-listen reset applied. Any thread.
    VrelParameters snapshotFromApvts() const noexcept;
    /// What snapshotFromApvts reads once the host parameters hold `parameters` (each value as
    /// its parameter stores it) and the Auto GR runtime state is cleared. Any thread.
    VrelParameters heldSnapshot(const VrelParameters& parameters) const noexcept;
    /// snapshotFromApvts, handed over to the core, which takes it whole at the start of its next
    /// block. Non-audio thread.
    void snapshotParametersToCore();
    /// Reports the core's latency to the host when it differs from the reported one.
    void updateLatencyFromCore();
    /// Channel count of output bus 0, at most 2; 0 without an output bus.
    int mainChannelCount() const;
    /// True when the sidechain bus exists, is enabled and has channels. Message thread.
    bool hasActiveExternalSidechain() const;

    // Auto GR and deferred notifications.
    /// Folds the band's runtime offsets into its threshold and makeup parameters without
    /// notifying the host, and marks the hand-off pending. Any thread.
    void handOffAutoGrToManual(int lane, int band);
    /// Notifies the host of every pending hand-off value that its parameter still holds.
    /// Message thread.
    void flushPendingAutoGrHandoffs();
    /// Notifies the host of a pending channel-listen reset unless a newer change superseded
    /// it. Message thread.
    void flushPendingChannelListenReset();
    /// The two notifications above, written only while no whole set is: a set written at the
    /// same time decides those values itself, and the two writers' values would interleave.
    void writePendingAutoGrHandoffs();
    void writePendingChannelListenReset();
    /// Takes the writer's place for the processor's own deferred writes; false while a set
    /// (or another such write) is being written. Non-audio thread.
    bool beginOwnWrite();
    /// Gives the writer's place back, writing any set handed in meanwhile first.
    void endOwnWrite();
    /// A host may write any normalised value, also one between the steps of a switch or a
    /// choice, which the parameter keeps as it came while the state keeps its step: every such
    /// parameter is written onto its step, reported to the host as the processor's wrappers
    /// report a set. Nothing while a set is being written (it puts every value on its step).
    /// Non-audio thread.
    void writeSteppedParametersOntoTheirSteps();
    /// Whether a thread holds the writer's place. stateMutex held.
    bool writerActive() const noexcept;
    /// Whether a set is being written or waits to be: a save then holds the newest one. stateMutex
    /// held.
    bool setPending() const noexcept;
    /// The calling thread takes the writer's place in `role` (a set or an own write), or gives it
    /// back and wakes the threads waiting for it. stateMutex held.
    void takeWriterPlace(bool& role) noexcept;
    void giveWriterPlaceBack(bool& role) noexcept;
    /// True while a channel-listen reset waits for its notification. Any thread.
    bool channelListenResetIsPending() const noexcept;
    /// Every runtime offset 0 and every Auto GR timer 0.2 s. Any thread not racing a block.
    void resetAutoGrRuntimeOffsets() noexcept;
    /// One bounded threshold step of a band toward its target; true when the offset changed.
    /// `rate` is the band's timer in seconds (0.05..1). Audio thread.
    bool nudgeThresholdTowardTarget(int lane, int band, float measuredGrDb, float targetGrDb,
                                    float rate) noexcept;
    /// The Auto GR step of one band for a given measurement and elapsed time. Audio thread.
    bool updateAutoThresholdForTarget(int lane, int band, float measuredGrDb, float elapsedSeconds) noexcept;
    /// The Auto GR step after a processed block of `numSamples`. Audio thread.
    void serviceAutoGrAfterBlock(int numSamples) noexcept;
    /// The Auto GR step of a band whose switch is off (see updateAutoThresholdForTarget).
    void settleAutoGrOff(std::size_t lane, std::size_t band, int mode) noexcept;

    // Programs and state.
    /// The preset display name, "-- init --" when there is none. Any non-audio thread.
    juce::String getCurrentPresetDisplayName() const;
    /// The preset display name as stored: UTF-8 bytes as set or loaded, empty for none. Any
    /// non-audio thread.
    std::string presetDisplayName() const;
    /// Sets the display name (trimmed; "-- init --" or blank clears it) and re-derives the
    /// program from it; loads no parameters. Any non-audio thread.
    void setCurrentPresetDisplayName(const juce::String& name);
    /// Writes a whole parameter set to the host parameters after clearing the Auto GR runtime
    /// state, then hands the result to the core; the display name stays. The host hears of it
    /// as one change of all values. Any non-audio thread.
    void applyParametersToApvts(const VrelParameters& parameters);
    /// Runs `change`, a change the user makes in the editor that may set many values at once (a
    /// program, a reset, a paste, an A/B switch, an undo or redo of any change), as the user's
    /// own edit: the host hears of each value it changed as of a knob turned, with its gesture,
    /// once `change` returns, and marks its session changed; a whole set written inside is not
    /// reported as the host's own. Nested calls join the outermost. The editor's thread.
    void performUsersEdit(const std::function<void()>& change);
    /// Records into the undo step open now what the parameter tree still holds back and a preset
    /// name that changed since the history last took it: what the editor does before a step
    /// begins or is undone. Message thread.
    void recordPendingUndoSteps();

    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<double>::is_always_lock_free &&
                      std::atomic<std::uint64_t>::is_always_lock_free &&
                      std::atomic<juce::Thread::ThreadID>::is_always_lock_free,
                  "the audio thread shares these words without locks");

    /// The name shown for an empty preset display name.
    static constexpr const char* kInitPresetDisplayName = "-- init --";

    // Members, in construction order. The editor reads apvts, undoManager, core, the runtime
    // offsets and lastSplitChannelMode directly.
    juce::UndoManager undoManager{ 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;
    VrelPluginCore core;
    std::array<std::atomic<float>*, kVrelParameterCount> rawParameters{};
    /// Counts every change of a live raw value (it listens to every host parameter).
    RawParameterChangeCounter rawValueChanges;
    juce::AudioParameterChoice* channelListenParameter = nullptr;
    LaneBandArray<juce::RangedAudioParameter*> autoGrThresholdParameters{};
    LaneBandArray<juce::RangedAudioParameter*> autoGrMakeupParameters{};
    std::array<std::vector<float>, 2> mainScratch;
    std::array<std::vector<float>, 2> sidechainScratch;
    std::atomic<bool> prepared{ false };
    std::atomic<double> preparedSampleRate{ 0.0 };
    std::atomic<int> preparedBlockSize{ 0 };
    std::atomic<int> currentProgram{ 0 };
    LaneBandArray<std::atomic<float>> autoGrTimerSeconds{};
    LaneBandArray<std::atomic<float>> runtimeMakeupOffsetDb{};
    LaneBandArray<std::atomic<float>> runtimeThresholdOffsetDb{};
    LaneBandArray<std::atomic<int>> autoGrSwitchState{};
    LaneBandArray<std::atomic<float>> pendingThresholdNormalised{};
    LaneBandArray<std::atomic<float>> pendingMakeupNormalised{};
    /// 0 when no hand-off waits; else the ticket of the newest hand-off of the band, so a
    /// notification that overlaps a newer hand-off never clears the newer one.
    LaneBandArray<std::atomic<std::uint32_t>> pendingHandoff{};
    std::atomic<int> lastSplitChannelMode{ 1 };
    std::atomic<int> lastSeenChannelMode{ -1 };
    std::atomic<std::uint64_t> notificationSequence{ 0 };
    std::atomic<std::uint64_t> channelListenResetSequence{ 0 };
    std::atomic<std::uint64_t> channelListenRequestSequence{ 0 };
    std::atomic<std::uint64_t> channelListenFlushedSequence{ 0 };
    std::atomic<float> requestedChannelListen{ 0.0f };
    std::atomic<bool> writingChannelListenReset{ false };

    /// Schema rows of the five values the Auto GR step reads for one band of one lane
    /// (kVrelParameterCount where the schema has no such row).
    struct BandRows
    {
        std::size_t thresholdDb;
        std::size_t makeupDb;
        std::size_t ratio;
        std::size_t targetGrDb;
        std::size_t autoGr;
    };

private:
    /// A whole set of parameter values to write, with what goes with it.
    struct WholeSet
    {
        VrelParameters parameters{};
        std::optional<std::string> displayName; ///< the preset display name it brings, if any
        int coreProgram = -1;                   ///< factory preset the core recalls first, or -1
        std::string coreStateText;              ///< state text the core loads first, or empty
    };

    /// Makes `set` (with its name) the current candidate and writes it, and every set other
    /// threads hand in meanwhile; while another thread writes, that thread writes it next.
    void writeWholeSet(WholeSet set);
    /// Writes `set` and then every set queued meanwhile, holding the set writer's place; gives
    /// it back when none is left.
    void writeSetsWhileQueued(WholeSet set);
    /// One set: the core's own step, the Auto GR reset, every host parameter through the format
    /// wrapper, the channel listen it brings, and the snapshot for the core.
    void performWholeSet(const WholeSet& set);
    /// Forgets hand-offs made while writing a set that only restate what their parameters hold:
    /// the set itself reaches the host as one change of all values.
    void dropHandoffsTheSetCovered() noexcept;
    /// The normalised value a whole set writes to the host parameter of a schema row.
    static float wholeSetNormalisedValue(const VrelParameters& parameters, std::size_t row) noexcept;
    /// The 90 values of `valueOfRow(row)` sanitized into one record, quality 0 and the crossovers
    /// parked at an enabled outer band's limit opened.
    template <typename RowValue>
    VrelParameters snapshotFromRows(RowValue&& valueOfRow) const noexcept;

    /// "Input" (stereo, enabled), "Sidechain" (stereo, disabled), "Output" (stereo, enabled).
    static BusesProperties makeBuses();
    /// Channels of the sidechain bus when it exists and is enabled, else 0.
    int activeSidechainChannelCount() const noexcept;
    /// The live raw value of a schema row, or NaN when the tree has none or it is not finite.
    float liveValue(std::size_t row) const noexcept;
    /// The live channel mode rounded (halves away from zero) to its code; `fallback` when the
    /// value cannot be read.
    int liveChannelMode(int fallback) const noexcept;
    /// True when the telemetry's main input peak is not finite or at or below -90 dBFS, which
    /// freezes the Auto GR step. Audio thread.
    bool inputIsQuiet() noexcept;
    /// Records a switch value; true when this call saw the band go from on to off and so owns
    /// its hand-off.
    bool recordAutoGrSwitch(int lane, int band, bool on) noexcept;
    /// Records a channel-listen change by anyone but the processor's own reset; it supersedes
    /// every reset requested before it. Any thread.
    void recordChannelListenRequest(float plainValue) noexcept;
    /// The state-reset part of applyParametersToApvts and releaseResources.
    void clearAutoGrRuntimeState(bool clearPendingHandoffs) noexcept;
    /// One block through the core in place: the road of both precisions (the double one goes
    /// through the float scratch). Audio thread.
    template <typename Sample>
    void processThroughCore(juce::AudioBuffer<Sample>& buffer);
    /// clearUnusedOutputChannels for both precisions.
    template <typename Sample>
    void clearUnusedOutputs(juce::AudioBuffer<Sample>& buffer) const;
    /// True on the thread that last ran the timer (or constructed the processor as JUCE's
    /// message thread). Lock-free, unlike asking JUCE, so the audio thread may ask.
    bool onMessageThread() const noexcept;
    /// Finds a factory preset by its exact name; 0 when none matches.
    static int programForName(std::string_view name);
    /// Stores a preset display name as given (no trimming, no init-name rule) with the program it
    /// names, as setCurrentPresetDisplayName does after its rules and undo and redo do with a name.
    /// Any non-audio thread.
    void storePresetDisplayName(const std::string& name);
    /// After a program, a state or a name handed in: on the message thread, a host's load starts
    /// the undo history afresh and any other name change joins the undo step open now; elsewhere
    /// the timer does both.
    void keepUndoHistoryAfter(bool hostLoad);

    /// The live raw value of every schema row as its bit pattern (the row's default where the
    /// tree has no parameter), stored over `values`; true when any of them differs from the
    /// pattern it replaced (one pass for reading and comparing).
    using RawValues = std::array<std::uint32_t, kVrelParameterCount>;
    bool readRawValues(RawValues& values) const noexcept;
    /// The raw values sanitized into one record, with the crossover parking applied.
    VrelParameters parametersFromRawValues(const RawValues& values) const noexcept;
    /// The words of the runtime state a snapshot takes in: each band's hand-off ticket and
    /// offsets (as bit patterns) and whether a channel-listen reset is pending.
    struct RuntimeStateReading
    {
        LaneBandArray<std::uint32_t> handoff{};
        LaneBandArray<std::uint32_t> makeupOffsetBits{};
        LaneBandArray<std::uint32_t> thresholdOffsetBits{};
        bool channelListenReset = false;
        /// Every hand-off ticket and offset above read 0: the usual state, compared cheaply.
        bool clear = true;
    };
    /// Loads the runtime state once, in the order applyRuntimeState takes it in.
    RuntimeStateReading readRuntimeState() const noexcept;
    /// Whether the live runtime state differs from `kept` or a hand-off waits in either: one
    /// pass of loads and compares, without storing a reading.
    bool runtimeStateMoved(const RuntimeStateReading& kept) const noexcept;
    /// The pending hand-off values, the runtime offsets and a pending channel-listen reset.
    void applyRuntimeState(VrelParameters& parameters) const noexcept;
    /// applyRuntimeState with the state already read.
    void applyRuntimeState(VrelParameters& parameters, const RuntimeStateReading& state) const noexcept;
    /// serviceAutoGrAfterBlock knowing the runtime state read at the start of the block: a
    /// band's offsets that read +0 then need no clearing (only the audio thread makes them
    /// anything else). Audio thread.
    void serviceAutoGrAfterBlock(int numSamples, const RuntimeStateReading* atBlockStart) noexcept;
    /// snapshotFromApvts for the block road, sanitizing again only the raw values that
    /// changed since the last block; `unchanged` tells that it holds the same record as the
    /// last call (no raw value or runtime word moved and no hand-off waits). Audio thread.
    const VrelParameters& blockSnapshot(bool& unchanged) noexcept;

    /// Where the block road finds its channels in the process buffer: the bus layout's answer,
    /// kept until the layout changes.
    struct BlockChannels
    {
        std::array<int, 2> main{};
        std::array<int, 2> sidechain{};
        int mainCount = 0;
        int sidechainCount = 0;
    };
    /// blockChannels, taken anew when the layout changed since it was taken. Audio thread.
    const BlockChannels& channelsForBlock() noexcept;

    LaneBandArray<BandRows> bandRows{};
    std::size_t channelModeRow = kVrelParameterCount;
    /// The host parameter of each schema row, in schema order (null where the tree has none).
    std::array<juce::RangedAudioParameter*, kVrelParameterCount> hostParameters{};
    std::atomic<std::uint32_t> handoffTicket{ 0 };
    /// JUCE's message thread as last seen; null until known.
    std::atomic<juce::Thread::ThreadID> messageThreadId{ nullptr };
    /// The Auto GR step's own last good telemetry copy; audio thread only.
    VrelTelemetrySnapshot autoGrTelemetry{};
    /// blockSnapshot's memory: the raw values of the last block, the change count loaded before
    /// them and their sanitized record. Audio thread only.
    RawValues blockRawValues{};
    std::uint64_t blockRawValueChanges = 0;
    bool blockRawValuesKnown = false;
    VrelParameters blockSanitizedValues{};
    VrelParameters blockParameters{};
    /// The runtime state blockParameters took in, and whether blockParameters was built.
    RuntimeStateReading blockRuntimeState{};
    bool blockParametersKnown = false;
    /// The core's count of snapshots given right after the block road gave it blockParameters,
    /// and whether that happened: while the count stays, an unchanged snapshot is only repeated.
    std::uint64_t coreSnapshotsGiven = 0;
    bool coreHoldsBlockParameters = false;
    /// Layout changes so far, the count blockChannels was taken at and whether it was taken.
    std::atomic<std::uint32_t> layoutChanges{ 0 };
    /// The IAudioProcessor a VST3 host gets: it fits buffers the framework would not take.
    Vst3AudioProcessorTearOff audioProcessorTearOff{ *this };
    BlockChannels blockChannels{};
    std::uint32_t blockChannelsLayout = 0;
    bool blockChannelsKnown = false;
    /// Whether the last Auto GR step found every switch off, and the raw change count loaded
    /// before it read them. Audio thread only.
    std::uint64_t autoGrAllOffChanges = 0;
    bool autoGrAllOffKnown = false;

    /// Guards the preset display name, the candidate set and the writer's bookkeeping. Taken
    /// only by non-audio threads, never while calling out.
    mutable std::mutex stateMutex;
    std::string displayName; ///< UTF-8 bytes as set or loaded; empty means no preset
    VrelParameters candidateSnapshot{}; ///< heldSnapshot of the newest set handed in
    bool setWriterActive = false;        ///< a thread is writing whole sets
    bool ownWriteActive = false;         ///< a thread is writing a deferred notification
    std::thread::id writerThread;        ///< the thread doing either, if any
    std::uint64_t handedInSets = 0;      ///< sets handed in so far: the newest wins
    int setsWaiting = 0;                 ///< threads whose set waits for the writer's place
    std::condition_variable writerFinished; ///< the writer's place became free
    std::optional<WholeSet> queuedSet;   ///< a set handed in by the writing thread itself
    /// Odd while a whole set is being written: the audio thread then leaves the core with the
    /// set handed to it, instead of live values that are part old, part new.
    std::atomic<std::uint32_t> wholeSetWrites{ 0 };
    ThreadMark processingBlock; ///< the thread inside processBlock (or its bypassed road)
    WholeParameterSetWriter parameterSetWriter{ processingBlock };

    /// Keeps the undo step open now bounded while a host automates: the tree records every value
    /// change (each parameter's property "value") into it until someone begins a new step.
    UndoStepCoalescer undoStepCoalescer{ undoManager, apvts.state, juce::Identifier("value") };
    UndoHistoryKeeper undoHistory{ undoManager, apvts,
                                   { [this] { return presetDisplayName(); },
                                     [this](const std::string& name) { storePresetDisplayName(name); } } };
};
} // namespace tarvesh::dunmeresaucebuscomp
