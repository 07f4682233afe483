#pragma once

#include "CheckingComponentHandler.h"
#include "plugin/support/X11EditorInput.h"
#include "ui_pro/support/MessageLoopSteps.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The shipped VST3 module driven through the VST3 interfaces themselves, as a host without
// JUCE's hosting layer drives it: its own host context and component handler, its own run loop
// and window for the editor (on this thread, which plays the host's UI thread), its own process
// calls on an audio thread of its own. Every call into the component or the controller is marked
// as a host call for the CheckingComponentHandler.
namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
class RawVst3Plugin
{
public:
    /// When the host gives the controller its component handler: before connecting it to the
    /// component (Ardour, JUCE's hosting) or after connecting it and handing it the component's
    /// state (as some hosts do).
    enum class HandlerOrder
    {
        beforeConnecting,
        afterConnecting
    };

    struct Options
    {
        HandlerOrder order = HandlerOrder::beforeConnecting;
        /// What the host context answers to getName.
        std::string hostName = "Raw VST3 test host";
    };

    /// Loads the module, creates the component and the controller, initialises and connects them
    /// with `handler` as the component handler and hands the component's state to the
    /// controller. Fails the test when any step fails.
    RawVst3Plugin(CheckingComponentHandler& handler, const Options& options);
    /// With the default options.
    explicit RawVst3Plugin(CheckingComponentHandler& handler);
    /// unload().
    ~RawVst3Plugin();

    RawVst3Plugin(const RawVst3Plugin&) = delete;
    RawVst3Plugin& operator=(const RawVst3Plugin&) = delete;

    bool valid() const { return controller != nullptr && component != nullptr; }

    /// The controller's parameters by title, and the program parameter.
    Steinberg::Vst::ParamID parameterId(const std::string& title) const;
    Steinberg::Vst::ParamID programParameterId() const { return programId; }
    int programCount() const { return programs; }
    /// Every parameter of the controller but the program parameter.
    const std::vector<Steinberg::Vst::ParamID>& parameterIds() const { return ids; }
    /// Whether the host may automate the parameter (the ones Ardour lists).
    bool automatable(Steinberg::Vst::ParamID id) const;

    // Host calls, each one call into the plug-in.
    void setParamNormalized(Steinberg::Vst::ParamID id, double value);
    double getParamNormalized(Steinberg::Vst::ParamID id);
    std::vector<char> getState();
    void setComponentState(const std::vector<char>& state);
    void setState(const std::vector<char>& state); ///< the component's, then the controller's
    void selectProgram(int program);               ///< through the program parameter, as Ardour does
    double programValue(int program) const;        ///< the program parameter's normalised value
    /// Gives the controller another handler, or withdraws it (null).
    void setComponentHandler(Steinberg::Vst::IComponentHandler* handler);

    /// Asks for bus arrangements (main input first, then the sidechain; the main output), as a host
    /// does before activating the plug-in; true when the plug-in accepts them.
    bool setBusArrangements(const std::vector<Steinberg::Vst::SpeakerArrangement>& inputs,
                            const std::vector<Steinberg::Vst::SpeakerArrangement>& outputs);
    /// The arrangement the plug-in reports for an audio bus.
    Steinberg::Vst::SpeakerArrangement busArrangement(Steinberg::Vst::BusDirection direction, int index);
    /// Activates or deactivates an audio bus, as a host does for the buses it uses.
    void activateBus(Steinberg::Vst::BusDirection direction, int index, bool active);

    /// Activates and starts processing at 48 kHz in blocks of up to `blockSize`, in single or
    /// double precision.
    void startProcessing(int blockSize, bool doublePrecision = false);
    void stopProcessing();
    /// Whether the blocks tell the plug-in that the transport plays (the default) or stands.
    void setTransportPlaying(bool playing) { transportPlaying = playing; }
    /// One block of a sine, on the host's audio thread; `changes` go in as the block's input
    /// parameter changes at sample 0. Returns the output parameter changes (the last value of
    /// each).
    std::map<Steinberg::Vst::ParamID, double> process(const std::map<Steinberg::Vst::ParamID, double>& changes = {});

    /// Audio per bus and channel.
    using BusAudio = std::vector<std::vector<std::vector<float>>>;
    /// The output silence flags a block hands the plug-in: a plug-in that leaves them shows it.
    static constexpr Steinberg::uint64 kHostSilenceFlags = 0x5a;
    /// One block of the host's own audio, in the precision processing was started in.
    struct AudioBlock
    {
        int samples = 0;
        /// Per input bus and channel, each `samples` long; a bus without channels goes as none.
        BusAudio inputs;
        /// The channels of each output bus.
        std::vector<int> outputChannels;
        /// Input parameter changes at sample 0.
        std::map<Steinberg::Vst::ParamID, double> changes;
        /// What the plug-in wrote, per output bus and channel, and left in each bus's silence flags.
        BusAudio outputs;
        std::vector<Steinberg::uint64> outputSilenceFlags;
    };
    /// Processes `block` on the host's audio thread; returns the output parameter changes (the
    /// last value of each).
    std::map<Steinberg::Vst::ParamID, double> process(AudioBlock& block);

    /// Opens the editor in a window of this host and attaches the host's run loop; resizes it as a
    /// host resizing its window does; closes it.
    void openEditor();
    void resizeEditor(int width, int height);
    void closeEditor();
    /// A click of the left button at (x, y) of the open editor, sent to the editor's own window as
    /// the X server delivers a user's click (handled when the UI loop runs next); false without
    /// an editor window.
    bool clickEditor(int x, int y);
    /// A press of Control and the Latin letter `letter` (Shift too when asked), sent to the open
    /// editor's own window as the X server delivers a user's key; false without an editor window.
    bool pressControlKeyInEditor(char letter, bool shift = false);
    /// A click at (x, y) of the open editor as a desktop delivers it under a click-to-focus window
    /// manager: the host's window takes the keyboard focus at the press, then the press and release
    /// reach the editor's window; false without an editor window.
    bool clickEditorFocusingHost(int x, int y);
    /// Whether the editor's own window holds the keyboard focus of the X server.
    bool editorHoldsKeyboardFocus();
    /// Types `text` as a keyboard does, each key to the window holding the focus (see
    /// X11EditorInput::typeAtFocus); false without an editor window.
    bool typeAtFocus(const char* text);

    /// Ends the plug-in as a host does: closes the editor, withdraws the handler, stops
    /// processing, disconnects, terminates and releases the controller and the component, and
    /// unloads the module.
    void unload();

    /// Runs the host's UI loop (this thread) until `until` holds; false after `milliseconds` (only a
    /// guard against a hang).
    template <typename Predicate>
    bool runUiLoopUntil(Predicate until, int milliseconds = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
        while (! until())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            ui_pro::uitest::runMessageLoopSteps(5);
        }
        return true;
    }

private:
    class HostContext;
    class Frame;
    class AudioThread;

    /// The host's top-level window holding the editor (there must be one).
    unsigned long hostWindow() const;
    /// The editor's own X window inside the host's window, or 0; opens the input connection.
    unsigned long editorWindow();
    /// The constructor's steps (a function of its own, so that a failed step can end it).
    void load(CheckingComponentHandler& handler, HandlerOrder order);

    std::unique_ptr<HostContext> hostContext;
    std::unique_ptr<AudioThread> audioThread;
    void* library = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::IPlugView* view = nullptr;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<test_support::X11EditorInput> input;
    std::vector<Steinberg::Vst::ParamID> ids;
    std::map<std::string, Steinberg::Vst::ParamID> idsByTitle;
    std::map<Steinberg::Vst::ParamID, bool> automatableById;
    Steinberg::Vst::ParamID programId = Steinberg::Vst::kNoParamId;
    int programs = 0;
    int blockSize = 512;
    bool processingDoubles = false;
    bool processing = false;
    bool transportPlaying = true;
    long samplesPlayed = 0;
};
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing
