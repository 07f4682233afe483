/*
 * Checks how the style sheet is reached. Every accessor returns a reference into the single
 * StyleSheet that sheet() returns, and that sheet is built on first use, with concurrent first
 * callers all seeing it complete. The remaining cases check that the three readout records are
 * separate objects and that only font sizes carry the platform scale.
 */
#include "ui_pro/style/StyleSheet.h"

#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace tarvesh::ui_pro::style
{
namespace
{

// Each CTest case runs in a process of its own, so here the sheet is built by this first call.
TEST(StyleSheet, FirstAccessorCalledReturnsAFullyBuiltRecord)
{
    // Three different sub-records are read straight after the build, so a record left unfilled by
    // the first call would fail here.
    EXPECT_EQ(footerSlots().versionLabelSlot, juce::Rectangle<int>(1536, 26, 100, 18));
    EXPECT_FLOAT_EQ(typography().titleSize, 57.0f);
    EXPECT_EQ(colors().accent, juce::Colour(0xfff67f2d));
}

TEST(StyleSheet, ConcurrentFirstCallsAllSeeTheFinishedRecord)
{
    // Four threads race on the first access: even indices go through footerSlots() and odd indices
    // read through sheet(), so both entry paths take part in the build.
    std::array<juce::Rectangle<int>, 4> seen {};
    std::vector<std::thread> threads;
    // Each thread writes only its own element of seen, which lets the array be shared without a
    // lock.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = i % 2 == 0 ? footerSlots().versionLabelSlot
                                                             : sheet().footerSlots.versionLabelSlot; });
    // Every thread is joined before the checks, so all writes to seen are finished and visible
    // here.
    for (auto& thread : threads)
        thread.join();

    for (const auto& slot : seen)
        EXPECT_EQ(slot, juce::Rectangle<int>(1536, 26, 100, 18));
}

TEST(StyleSheet, EveryAccessorReturnsItsSubRecordOfTheOneSheet)
{
    const StyleSheet& s = sheet();
    // Two calls to sheet() must give the same address, showing the sheet is one object and is not
    // rebuilt on each call.
    EXPECT_EQ(&sheet(), &s);

    struct Case
    {
        const char* name;
        const void* accessed;
        const void* member;
    };
    // Each row pairs the address an accessor returns with the address of the matching sheet
    // member, so an accessor that returned a copy or the wrong member fails under its own name.
    const Case cases[] {
        { "colors", &colors(), &s.colors },
        { "colorScale", &colorScale(), &s.colorScale },
        { "metrics", &metrics(), &s.metrics },
        { "spacing", &spacing(), &s.spacing },
        { "radii", &radii(), &s.radii },
        { "borders", &borders(), &s.borders },
        { "shadows", &shadows(), &s.shadows },
        { "typography", &typography(), &s.typography },
        { "controls", &controls(), &s.controls },
        { "graph", &graph(), &s.graph },
        { "meter", &meter(), &s.meter },
        { "knob", &knob(), &s.knob },
        { "knobControl", &knobControl(), &s.knobControl },
        { "button", &button(), &s.button },
        { "editorPlate", &editorPlate(), &s.editorPlate },
        { "insetPlate", &insetPlate(), &s.insetPlate },
        { "headerSlots", &headerSlots(), &s.headerSlots },
        { "footerBar", &footerBar(), &s.footerBar },
        { "footerSlots", &footerSlots(), &s.footerSlots },
        { "cpuUsageControl", &cpuUsageControl(), &s.cpuUsageControl },
        { "latencyControl", &latencyControl(), &s.latencyControl },
        { "sampleRateControl", &sampleRateControl(), &s.sampleRateControl },
        { "outputModeControl", &outputModeControl(), &s.outputModeControl },
        { "oversamplingControl", &oversamplingControl(), &s.oversamplingControl },
        { "undoRedoControl", &undoRedoControl(), &s.undoRedoControl },
        { "abControl", &abControl(), &s.abControl },
        { "menuControl", &menuControl(), &s.menuControl },
        { "resizeHandle", &resizeHandle(), &s.resizeHandle },
        { "presetBrowser", &presetBrowser(), &s.presetBrowser },
        { "instrumentBelt", &instrumentBelt(), &s.instrumentBelt },
        { "selectedInstrumentEditor", &selectedInstrumentEditor(), &s.selectedInstrumentEditor },
        { "sharedVoiceControls", &sharedVoiceControls(), &s.sharedVoiceControls },
        { "sequencerArea", &sequencerArea(), &s.sequencerArea },
        { "sequencerModeSwitch", &sequencerModeSwitch(), &s.sequencerModeSwitch },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.accessed, c.member);
    }

    // The colours begin the sheet.
    EXPECT_EQ(static_cast<const void*>(&colors()), static_cast<const void*>(&s));
}

// The readout records match in everything but width, so distinct addresses plus the widths 72, 86
// and 82 show that each accessor reaches its own record.
TEST(StyleSheet, ReadoutAccessorsReturnThreeDistinctRecords)
{
    EXPECT_NE(&cpuUsageControl(), &latencyControl());
    EXPECT_NE(&latencyControl(), &sampleRateControl());
    EXPECT_NE(&cpuUsageControl(), &sampleRateControl());
    EXPECT_EQ(cpuUsageControl().width, 72);
    EXPECT_EQ(latencyControl().width, 86);
    EXPECT_EQ(sampleRateControl().width, 82);
}

// Font sizes come out at 1.5 times their design size, while border and stroke widths and the drag
// factor keep their written values.
TEST(StyleSheet, FontSizesAreScaledButStrokeWidthsAndFactorsAreNot)
{
    EXPECT_FLOAT_EQ(typography().titleSize, 57.0f);      // 38 at design size
    EXPECT_FLOAT_EQ(menuControl().descriptionFontSize, 18.75f); // 12.5 at design size
    EXPECT_FLOAT_EQ(borders().thin, 1.0f);
    EXPECT_FLOAT_EQ(oversamplingControl().chevronStrokeWidth, 1.35f);
    EXPECT_FLOAT_EQ(undoRedoControl().iconStrokeWidth, 1.6f);
    EXPECT_FLOAT_EQ(knobControl().fineDragFactor, 0.2f);
}

} // namespace
} // namespace tarvesh::ui_pro::style
