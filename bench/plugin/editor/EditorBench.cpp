// kbc_editor_bench: what the open editor costs. The real editor of the shipped processor, on screen (under
// Xvfb in practice) at its first size (1440 x 710 on a full HD display) and at its largest, JUCE's message
// loop running: the CPU time of the whole process per second of wall time, the audio thread's share of it,
// and how often each display paints, first for a stretch with no audio at all (a stopped transport), then
// while another thread plays stereo pink noise at -18 dBFS RMS through the processor in real time, in
// 512-sample blocks, with about 7 dB of gain reduction ("Mix Bus Glue" in L/R with every band threshold
// lowered).
//
// Not a test: nothing fails. Run it pinned to one core, the X server on others, e.g.
//   taskset -c 6,7 xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 5 build/bench/plugin/kbc_editor_bench
// Options: --seconds=N (each measured stretch, default 10), --threshold=dB (every band's threshold while
// playing, default -32), --sizes=first,largest.
#include "plugin/editor/RealTimeAudioFeeder.h"
#include "support/PinkNoiseProgramme.h"
#include "ui_pro/support/PaintCounter.h"
#include "ui_pro/support/XErrorTolerance.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/editor/bindings/ParameterAccess.h"
#include "plugin/editor/EditorLaneViews.h"
#include "plugin/editor/PluginEditor.h"
#include "plugin/processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace juce
{
// JUCE's Linux loop step: with false it waits for the next event and handles what is ready.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace tarvesh::dunmeresaucebuscomp::bench
{
namespace
{
namespace ids = param_ids;
using ui_pro::uitest::PaintCounter;

constexpr int kBlockSamples = 512;
/// The programme is -14 dBFS RMS; this brings it to -18.
constexpr float kProgrammeGainDb = -4.0f;
/// The charts' history spans 240 ticks at 30 Hz, plus a margin.
constexpr double kHistorySeconds = 8.5;

struct Options
{
    int seconds = 10;
    float thresholdDb = -32.0f;
    bool firstSize = true;
    bool largestSize = true;
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument(argv[i]);
        if (argument.startsWith("--seconds="))
            options.seconds = juce::jmax(1, argument.fromFirstOccurrenceOf("=", false, false).getIntValue());
        else if (argument.startsWith("--threshold="))
            options.thresholdDb = argument.fromFirstOccurrenceOf("=", false, false).getFloatValue();
        else if (argument.startsWith("--sizes="))
        {
            const auto sizes = argument.fromFirstOccurrenceOf("=", false, false);
            options.firstSize = sizes.contains("first");
            options.largestSize = sizes.contains("largest");
        }
    }
    return options;
}

/// CPU time of the whole process (every thread, user and system), in seconds.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1.0e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runMessageLoop(double seconds)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue(false);
}

void setPlain(PluginProcessor& processor, std::string_view id, float plainValue)
{
    if (auto* parameter = rangedParameter(processor.apvts, id))
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
}

/// "Mix Bus Glue" in L/R with every band threshold at `thresholdDb`.
void setUpProgramme(PluginProcessor& processor, float thresholdDb)
{
    for (int index = 0; index < processor.getNumPrograms(); ++index)
        if (processor.getProgramName(index) == "Mix Bus Glue")
            processor.setCurrentProgram(index);
    setPlain(processor, ids::channelMode, 1.0f);
    for (int lane = 0; lane < 2; ++lane)
        for (int band = 0; band < 3; ++band)
            setPlain(processor, bandParameterId(band, lane, "threshold_db"), thresholdDb);
}

/// The displays counted, by name.
std::vector<std::pair<const char*, juce::Component*>> displaysOf(PluginEditor& editor)
{
    auto& shell = editor.master;
    // The footer's parts are reachable read-only; counting changes no state of theirs.
    auto& footer = const_cast<ui_pro::controls::EffectFooterControl&>(shell.getFooter());
    return {
        { "shell", &shell },
        { "header", &shell.header },
        { "undo/redo", &shell.undoRedoControl },
        { "copy/paste", &shell.copyPasteControl },
        { "footer", &footer },
        { "input meters", const_cast<ui_pro::controls::MeterPair*>(&footer.getInputMeters()) },
        { "output meters", const_cast<ui_pro::controls::MeterPair*>(&footer.getOutputMeters()) },
        { "chart area", &editor.chartStack },
        { "chart A", &editor.chartA },
        { "chart B", &editor.chartB },
        { "overlay A", &editor.chartA.multibandOverlay },
        { "overlay B", &editor.chartB.multibandOverlay },
        { "chart bar", &shell.chartActiveBar },
        { "bottom panel", editor.bottomControls.get() },
        { "GR panel", &editor.bottomControls->grIntelligence },
        { "input panel", &shell.inputPanel },
        { "output panel", &shell.outputPanel },
    };
}

/// Reads the band gain reductions ten times a second on the message thread.
class GainReductionSampler : private juce::Timer
{
public:
    explicit GainReductionSampler(PluginProcessor& processorToRead) : processor(processorToRead) { startTimer(100); }
    ~GainReductionSampler() override { stopTimer(); }

    double meanDb() const { return reads > 0 ? sum / reads : 0.0; }

private:
    void timerCallback() override
    {
        for (int lane = 0; lane < 2; ++lane)
            for (int band = 0; band < 3; ++band, ++reads)
                sum += processor.core.bandGainReductionDb(band, lane);
    }

    PluginProcessor& processor;
    double sum = 0.0;
    int reads = 0;
};

struct Measurement
{
    double wallSeconds = 0.0;
    double processCpu = 0.0;
    double audioCpu = 0.0;
    std::vector<double> paintsPerSecond; ///< per display
};

Measurement measure(std::vector<std::unique_ptr<PaintCounter>>& counters, double seconds,
                    const RealTimeAudioFeeder* feeder)
{
    for (auto& counter : counters)
        counter->reset();
    const double audioStart = feeder != nullptr ? feeder->cpuSeconds() : 0.0;
    const double cpuStart = processCpuSeconds();
    const double wallStart = juce::Time::getMillisecondCounterHiRes();
    runMessageLoop(seconds);
    Measurement result;
    result.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 1.0e-3;
    result.processCpu = processCpuSeconds() - cpuStart;
    result.audioCpu = feeder != nullptr ? feeder->cpuSeconds() - audioStart : 0.0;
    for (auto& counter : counters)
        result.paintsPerSecond.push_back(static_cast<double>(counter->paints()) / result.wallSeconds);
    return result;
}

void print(const char* title, const Measurement& m,
           const std::vector<std::pair<const char*, juce::Component*>>& displays)
{
    const double percent = 100.0 / m.wallSeconds;
    std::printf("%s: %.1f s, process CPU %.2f %% of one core (audio thread %.2f "
                "%%, the rest %.2f %%)\n",
                title, m.wallSeconds, m.processCpu * percent, m.audioCpu * percent,
                (m.processCpu - m.audioCpu) * percent);
    for (std::size_t i = 0; i < displays.size(); ++i)
        std::printf("    %-14s %6.1f paints/s\n", displays[i].first, m.paintsPerSecond[i]);
}

void runSize(PluginProcessor& processor, PluginEditor& editor, juce::Rectangle<int> size, const Options& options)
{
    editor.setSize(size.getWidth(), size.getHeight());
    runMessageLoop(1.0);
    std::printf("\n== editor %d x %d ==\n", editor.getWidth(), editor.getHeight());
    const auto displays = displaysOf(editor);
    std::vector<std::unique_ptr<PaintCounter>> counters;
    for (const auto& display : displays)
        counters.push_back(std::make_unique<PaintCounter>(*display.second));
    // Whatever played before must scroll out of the charts' 8-second history first.
    runMessageLoop(kHistorySeconds);

    print("no audio", measure(counters, options.seconds, nullptr), displays);

    // What the open window costs by itself: JUCE's own timers and event handling, no refresh.
    editor.stopTimer();
    print("no audio, refresh stopped", measure(counters, options.seconds, nullptr), displays);
    editor.startTimerHz(PluginEditor::kRefreshRateHz);

    RealTimeAudioFeeder feeder(processor, kBlockSamples, kProgrammeGainDb);
    runMessageLoop(2.0); // meters and history settle
    GainReductionSampler gainReduction(processor);
    const auto result = measure(counters, options.seconds, &feeder);
    feeder.stop();
    print("playing", result, displays);
    std::printf("    mean gain reduction of the six band-lanes while playing: %.1f dB\n", gainReduction.meanDb());
    counters.clear();
    runMessageLoop(0.5);
}

int run(const Options& options)
{
    PluginProcessor processor;
    setUpProgramme(processor, options.thresholdDb);
    processor.setRateAndBufferSizeDetails(kProgrammeRate, kBlockSamples);
    processor.prepareToPlay(kProgrammeRate, kBlockSamples);
    PinkNoiseProgramme::shared();

    std::unique_ptr<juce::AudioProcessorEditor> created(processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<PluginEditor*>(created.get());
    if (editor == nullptr)
    {
        std::fprintf(stderr, "the processor made no editor\n");
        return 1;
    }
    editor->addToDesktop(0);
    editor->setVisible(true);
    runMessageLoop(1.0);
    if (editor->getPeer() == nullptr)
    {
        std::fprintf(stderr, "no display: run it under an X server (xvfb-run)\n");
        return 1;
    }

    const auto sizes = PluginEditor::windowSizesForWorkArea(PluginEditor::taskbarSafeFullHdWorkArea());
    std::printf("kbc_editor_bench: %d s per stretch, every band threshold %.1f "
                "dB while playing\n",
                options.seconds, options.thresholdDb);
    if (options.firstSize)
        runSize(processor, *editor, sizes.initial, options);
    if (options.largestSize)
        runSize(processor, *editor, sizes.maximum, options);

    editor->removeFromDesktop();
    created.reset();
    processor.releaseResources();
    return 0;
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::bench

int main(int argc, char** argv)
{
    const auto options = tarvesh::dunmeresaucebuscomp::bench::parseOptions(argc, argv);
    // A bare virtual X server refuses some of JUCE's window requests, which must not end the run.
    tarvesh::ui_pro::uitest::tolerateXErrors();
    const juce::ScopedJuceInitialiser_GUI gui;
    return tarvesh::dunmeresaucebuscomp::bench::run(options);
}
