#pragma once

#include "plugin/clap/ClapParameterChangeQueue.h"

#include <clap/events.h>
#include <clap/ext/params.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::clap
{
/// The processor's parameters as CLAP sees them: stable ids from the parameter ids, module
/// paths, plain-unit ranges and defaults, value texts through the processor's own texts; the
/// host's value events applied to the processor, and the changes the plug-in makes itself
/// queued for the host with gesture begin and end.
///
/// Threads: construction, destruction, info, values and texts on the main thread; applyEvents
/// and drainChanges on whichever thread runs the host's process or flush call (one at a time);
/// the parameter listener on any thread.
class ClapParameters final : private juce::AudioProcessorParameter::Listener
{
public:
    /// Called after a change was queued for the host, on the thread that made the change.
    using ChangeQueuedCallback = std::function<void()>;

    /// Reads the processor's parameters and starts listening to them. Main thread.
    ClapParameters(juce::AudioProcessor& processor, ChangeQueuedCallback onChangeQueued);
    /// Stops listening. Main thread.
    ~ClapParameters() override;

    ClapParameters(const ClapParameters&) = delete;
    ClapParameters& operator=(const ClapParameters&) = delete;

    /// Number of parameters.
    std::uint32_t count() const noexcept { return static_cast<std::uint32_t>(records.size()); }

    /// Fills the host's description of parameter `index`; false for an unknown index.
    bool getInfo(std::uint32_t index, clap_param_info_t& info) const;

    /// The current plain value of parameter `id`; false for an unknown id.
    bool getValue(clap_id id, double& value) const;

    /// The processor's text for a plain value, with the unit label after a blank when the
    /// parameter has one; false for an unknown id or no room.
    bool valueToText(clap_id id, double value, char* display, std::uint32_t size) const;

    /// The plain value the processor reads from a text; false for an unknown id.
    bool textToValue(clap_id id, const char* display, double& value) const;

    /// Applies every parameter value event of the list to the processor, at once and in
    /// order, without reporting them back to the host. No allocation.
    void applyEvents(const clap_input_events_t* events);

    /// Moves the queued changes into the host's list (or drops them with no list). No
    /// allocation.
    void drainChanges(const clap_output_events_t* events);

    /// True once after a change could not reach the host (a full queue or a refused push):
    /// the host should re-read every value.
    bool takeLostChangeFlag() noexcept { return lostChanges.exchange(false, std::memory_order_acq_rel); }

    /// Runs `work` (a state load) without reporting the parameter changes it makes: the host
    /// re-reads the values afterwards. Main thread.
    void withoutReporting(const std::function<void()>& work);

    /// While it lives, no change the calling thread makes to the parameter at `parameterIndex`
    /// (-1: to any parameter) is reported to the host: a host value being applied, a state being
    /// loaded, the user's change in the editor (which reaches the host as a whole). Scopes on one
    /// thread nest; each ends on the thread that made it.
    class Unreported
    {
    public:
        explicit Unreported(const ClapParameters& parameters, int parameterIndex = -1) noexcept;
        ~Unreported();
        Unreported(const Unreported&) = delete;
        Unreported& operator=(const Unreported&) = delete;

    private:
        const void* previousOwner;
        int previousIndex;
    };

    /// The index of the parameter with `id`, or count() when there is none. No allocation.
    std::size_t indexOf(clap_id id) const noexcept;

    /// The number of changes one queue holds.
    static constexpr std::size_t kQueueCapacity = 4096;

private:
    struct Record
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::RangedAudioParameter* ranged = nullptr; ///< null for a parameter without a range
        clap_id id = CLAP_INVALID_ID;
        clap_param_info_flags flags = 0;
        std::string module;
        double minValue = 0.0;
        double maxValue = 1.0;
        double defaultValue = 0.0;
        std::atomic<bool> gestureOpen{ false };
    };

    double toPlain(const Record& record, float normalised) const noexcept;
    float toNormalised(const Record& record, double plain) const noexcept;
    const Record* recordOf(clap_id id) const noexcept;
    void push(ClapParameterChange::Kind kind, std::uint32_t index, double plainValue) noexcept;

    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;
    bool isReportedFromThisThread(int parameterIndex) const noexcept;

    std::vector<std::unique_ptr<Record>> records;
    std::vector<std::pair<clap_id, std::size_t>> indexById; ///< sorted by id
    std::unique_ptr<ClapParameterChangeQueue<kQueueCapacity>> queue;
    ChangeQueuedCallback changeQueued;
    std::atomic<bool> lostChanges{ false };
};
} // namespace tarvesh::dunmeresaucebuscomp::clap
