// The shipped VST3 module never calls back into the host from inside the host's own call into it.
// Hosts may hold a lock across their calls (Ardour's preset menu does, and hangs when the answer
// comes back on the same stack): a program chosen through the program parameter, a state loaded
// into the component and the controller, with the editor open and closed, with and without
// processing. What the host must learn (all values changed) reaches it after its call returned,
// on its UI thread once the editor runs on the host's run loop, and it carries the values the
// processor holds then: an edit or a state that came after the program stands.
#include "CheckingComponentHandler.h"
#include "RawVst3Plugin.h"

#include "ui_pro/support/XErrorTolerance.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
namespace
{
struct Road
{
    const char* name;
    bool editorOpen;
    bool processing;
};

void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

class KestovaBusCompVst3HostCallbacksTest : public ::testing::TestWithParam<Road>
{
protected:
    void SetUp() override
    {
        if (GetParam().editorOpen)
        {
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
                GTEST_SKIP() << "no display";
            ui_pro::uitest::tolerateXErrors();
        }
        plugin = std::make_unique<RawVst3Plugin>(handler);
        ASSERT_TRUE(plugin->valid());
        ASSERT_GT(plugin->programCount(), 1);
        if (GetParam().processing)
            plugin->startProcessing(256);
        settle();
        if (GetParam().editorOpen)
            plugin->openEditor();
        settle();
        handler.clear(); // from here on the editor, if any, runs on this thread's loop
    }

    void TearDown() override { plugin.reset(); }

    /// Lets the host's UI loop run (and, while processing, its audio blocks) until the plug-in
    /// has reported all values changed since `reportsBefore`; fails when it never does.
    void waitForReport(int reportsBefore)
    {
        const bool reported = plugin->runUiLoopUntil([&] {
            if (GetParam().processing)
                plugin->process();
            return handler.valueChangeReports() > reportsBefore;
        });
        EXPECT_TRUE(reported) << "the host never heard that the values changed";
        if (!GetParam().editorOpen)
            return;
        for (const auto& call : handler.callbacks())
        {
            if (call.name == "restartComponent")
            {
                EXPECT_EQ(call.thread, hostThread) << "not on the host's UI thread (its run loop)";
            }
        }
    }

    /// Runs the host's loop a little, so that whatever the plug-in deferred has been made.
    void settle()
    {
        plugin->runUiLoopUntil([] { return false; }, 100);
    }

    /// The values the host reads from the controller.
    std::vector<double> hostValues()
    {
        std::vector<double> values;
        for (auto id : plugin->parameterIds())
            values.push_back(plugin->getParamNormalized(id));
        return values;
    }

    /// The host's values are the processor's: loading the processor's own state into the
    /// controller (which copies the processor's values) changes none of them.
    void expectHostShowsTheProcessor()
    {
        const auto shown = hostValues();
        const int reports = handler.valueChangeReports();
        plugin->setComponentState(plugin->getState());
        waitForReport(reports);
        EXPECT_EQ(hostValues(), shown);
    }

    /// Changes the program through the program parameter, as a host's preset menu does; while
    /// processing, the change also goes to the processor with the next block.
    void selectProgram(int program)
    {
        plugin->selectProgram(program);
        if (GetParam().processing)
            plugin->process({ { plugin->programParameterId(), plugin->programValue(program) } });
    }

    /// selectProgram, then the host's loop until the host has heard of the program's values.
    void selectProgramAndWait(int program)
    {
        const int reports = handler.valueChangeReports();
        selectProgram(program);
        waitForReport(reports);
    }

    /// A host edit: the controller, and while processing the processor through the next block.
    void edit(const std::string& title, double normalised)
    {
        plugin->setParamNormalized(plugin->parameterId(title), normalised);
        if (GetParam().processing)
            plugin->process({ { plugin->parameterId(title), normalised } });
    }

    const std::thread::id hostThread = std::this_thread::get_id();
    CheckingComponentHandler handler;
    std::unique_ptr<RawVst3Plugin> plugin;
};

TEST_P(KestovaBusCompVst3HostCallbacksTest, EveryProgramFromTheProgramParameter)
{
    for (int step = 1; step <= plugin->programCount(); ++step)
    {
        const int program = step % plugin->programCount(); // 1 .. last, then 0: each one a change
        SCOPED_TRACE(program);
        const auto before = hostValues();
        selectProgramAndWait(program);
        EXPECT_NE(hostValues(), before) << "the host still shows the previous program";
        expectHostShowsTheProcessor();
    }
    EXPECT_TRUE(handler.callsInsideHostCalls().empty());
}

TEST_P(KestovaBusCompVst3HostCallbacksTest, AStateLoadedIntoComponentAndController)
{
    selectProgramAndWait(5);
    edit("Output Trim", 0.25);
    const auto saved = plugin->getState();
    const auto shown = hostValues();

    selectProgramAndWait(11);
    const int reports = handler.valueChangeReports();
    plugin->setState(saved);
    waitForReport(reports);
    EXPECT_EQ(hostValues(), shown);
    expectHostShowsTheProcessor();
    EXPECT_TRUE(handler.callsInsideHostCalls().empty());
}

TEST_P(KestovaBusCompVst3HostCallbacksTest, AnEditOrAStateRightAfterAProgramStands)
{
    // The host edits before the program's report has reached it: the report carries the edit.
    const int reports = handler.valueChangeReports();
    selectProgram(7);
    edit("Output Trim", 0.75);
    waitForReport(reports);
    settle();
    EXPECT_DOUBLE_EQ(plugin->getParamNormalized(plugin->parameterId("Output Trim")), 0.75);
    expectHostShowsTheProcessor();

    // A state loaded before the program's report: the state's values are what the host reads.
    selectProgramAndWait(2);
    const auto state = plugin->getState();
    const auto stateValues = hostValues();
    const int beforeProgram = handler.valueChangeReports();
    selectProgram(15);
    plugin->setState(state);
    waitForReport(beforeProgram);
    settle();
    EXPECT_EQ(hostValues(), stateValues);
    expectHostShowsTheProcessor();
    EXPECT_TRUE(handler.callsInsideHostCalls().empty());
}

// A host that gives the controller its handler only after connecting it: the framework does not
// offer the plug-in that handler, yet programs still reach the host after its call has returned.
TEST(KestovaBusCompVst3HostCallbacksLateHandlerTest, EveryProgramFromTheProgramParameter)
{
    CheckingComponentHandler handler;
    RawVst3Plugin plugin(handler, RawVst3Plugin::HandlerOrder::afterConnecting);
    ASSERT_TRUE(plugin.valid());
    for (int step = 1; step <= plugin.programCount(); ++step)
    {
        const int program = step % plugin.programCount();
        SCOPED_TRACE(program);
        const int reports = handler.valueChangeReports();
        plugin.selectProgram(program);
        EXPECT_TRUE(plugin.runUiLoopUntil([&] { return handler.valueChangeReports() > reports; }))
            << "the host never heard that the values changed";
    }
    EXPECT_TRUE(handler.callsInsideHostCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(Roads, KestovaBusCompVst3HostCallbacksTest,
                         ::testing::Values(Road{ "EditorClosedStopped", false, false },
                                           Road{ "EditorClosedPlaying", false, true },
                                           Road{ "EditorOpenStopped", true, false },
                                           Road{ "EditorOpenPlaying", true, true }),
                         [](const ::testing::TestParamInfo<Road>& road) { return std::string(road.param.name); });
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing
