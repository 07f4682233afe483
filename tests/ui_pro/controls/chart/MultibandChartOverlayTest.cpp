/*
 * Tests MultibandChartOverlay's model and gestures. Covered are its defaults, crossover clamping
 * that keeps at least √2 between the two crossovers, the rejection of non-finite and out-of-range
 * input, repainting only on change, band state mirrored into child buttons, and solo-over-mute
 * silencing. It also covers mouse and keyboard use of handles, tags, mix markers, toggle buttons
 * and the clip menu. Most tests use a fixture that inherits RecordingOverlay, so the overlay, the
 * ordered string list of callbacks (events) and the per-callback value lists are direct members.
 * Setters called from code are expected to report nothing; only gestures add events.
 */
#include "support/NonFiniteFloats.h"
#include "ui_pro/controls/chart/MultibandChartOverlay.h"

#include "ui_pro/controls/chart/MultibandOverlayTestSupport.h"
#include "ui_pro/support/PopupMenus.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace overlaytest;

// Smallest ratio of mid/high to low/mid crossover frequency that the overlay keeps.
constexpr float kRootTwo = 1.4142135f;
const Band kBands[] = { Band::Low, Band::Mid, Band::High };
// Band values just outside the valid 0..2, used to check that out-of-range bands are ignored.
const Band kOutsideBands[] = { static_cast<Band>(-1), static_cast<Band>(3) };

using Events = std::vector<juce::String>;

/// Everything the overlay answers through its queries, for "nothing changed" checks.
struct OverlayState
{
    // Every field is filled from a public query, so a setter that changes anything visible makes
    // the snapshot differ.
    float lowMidHz;
    float midHighHz;
    std::array<float, 3> mix;
    std::array<juce::uint32, 3> accents;
    int activeBand;
    std::array<bool, 3> muted;
    std::array<bool, 3> soloed;
    std::array<bool, 3> listening;
    std::array<ClipMode, 3> clip;
    std::array<bool, 3> muteButtonsOn;
    std::array<bool, 3> soloButtonsOn;
    std::array<bool, 3> listenButtonsOn;
    std::array<ClipMode, 3> clipButtons;
    std::array<float, 2> tagHz;
    bool mixEnabled;
    bool highlight;
    bool clipEnabled;
    bool listenVisible;
    bool singleBand;
    // Marker index being dragged, -1 when none.
    int draggedMarker;

    // Member-wise comparison. Floats compare exactly, so even a tiny shift or a NaN makes two
    // snapshots unequal.
    bool operator==(const OverlayState&) const = default;

    // Reads the model and the child buttons and tags separately, so a change that reaches only one
    // of them still shows up.
    static OverlayState of(const MultibandChartOverlay& o)
    {
        // Zero-initialised so every member has a defined value before it is filled.
        OverlayState s {};
        s.lowMidHz = o.getLowMidHz();
        s.midHighHz = o.getMidHighHz();
        for (std::size_t i = 0; i < 3; ++i)
        {
            const auto band = kBands[i];
            s.mix[i] = o.getBandMixPercent(band);
            s.accents[i] = o.getBandAccent(band).getARGB();
            s.muted[i] = o.isBandMuted(band);
            s.soloed[i] = o.isBandSoloed(band);
            s.listening[i] = o.isBandHrListen(band);
            s.clip[i] = o.getBandClipMode(band);
            s.muteButtonsOn[i] = o.getMuteButton(band).isOn();
            s.soloButtonsOn[i] = o.getSoloButton(band).isOn();
            s.listenButtonsOn[i] = o.getHrListenButton(band).isOn();
            s.clipButtons[i] = o.getClipButton(band).getClipMode();
        }
        // Tag 0 follows the low/mid crossover and tag 1 the mid/high one.
        s.tagHz = { o.getFrequencyTag(0).getFrequencyHz(), o.getFrequencyTag(1).getFrequencyHz() };
        s.activeBand = static_cast<int>(o.getActiveBand());
        s.mixEnabled = o.isBandMixEnabled();
        s.highlight = o.isActiveBandHighlightVisible();
        s.clipEnabled = o.isClipEnabled();
        s.listenVisible = o.isHrListenVisible();
        s.singleBand = o.isSingleBandMuteSoloVisible();
        s.draggedMarker = o.getDraggedMixMarker();
        return s;
    }
};

struct MultibandChartOverlayTest : ::testing::Test, RecordingOverlay
{
    // Closes any clip menu a test left open, so it cannot stay live into the next test.
    ~MultibandChartOverlayTest() override { uitest::dismissPopupMenus(); }
};

TEST_F(MultibandChartOverlayTest, FreshOverlayShowsOneBandBetweenTheEndsOfTheAxis)
{
    // A bare overlay rather than the fixture, so none of the fixture's setup affects the defaults.
    MultibandChartOverlay fresh;
    // Crossovers start at the axis ends, 20 Hz and 20 kHz, so the mid band spans the whole axis.
    EXPECT_FLOAT_EQ(fresh.getLowMidHz(), 20.0f);
    EXPECT_FLOAT_EQ(fresh.getMidHighHz(), 20000.0f);
    for (int i = 0; i < 2; ++i)
    {
        // At the axis ends both tags offer to create a band instead of showing a frequency.
        EXPECT_EQ(fresh.getFrequencyTag(i).getText(), juce::String("Create band"));
        EXPECT_TRUE(fresh.getFrequencyTag(i).isVisible());
        EXPECT_TRUE(fresh.getCrossoverHandle(i).isVisible());
    }
    EXPECT_EQ(fresh.getCrossoverHandle(0).getRole(), DraggableCrossoverHandle::Role::LowMid);
    EXPECT_EQ(fresh.getCrossoverHandle(1).getRole(), DraggableCrossoverHandle::Role::MidHigh);
    EXPECT_EQ(fresh.getActiveBand(), Band::Mid);
    EXPECT_TRUE(fresh.isActiveBandHighlightVisible());
    EXPECT_TRUE(fresh.isBandMixEnabled());
    EXPECT_TRUE(fresh.isClipEnabled());
    EXPECT_FALSE(fresh.isHrListenVisible());
    EXPECT_FALSE(fresh.isSingleBandMuteSoloVisible());
    EXPECT_EQ(fresh.getDraggedMixMarker(), -1);
    // Defaults are orange for mid and grey for low and high; the mute button takes its band's
    // accent.
    const juce::uint32 accents[] = { 0xff8a92a0, 0xfff67f2d, 0xff8a92a0 };
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(bandName(kBands[i]));
        EXPECT_FLOAT_EQ(fresh.getBandMixPercent(kBands[i]), 100.0f);
        EXPECT_EQ(fresh.getBandAccent(kBands[i]), juce::Colour(accents[i]));
        EXPECT_FALSE(fresh.isBandMuted(kBands[i]) || fresh.isBandSoloed(kBands[i]) || fresh.isBandHrListen(kBands[i]));
        EXPECT_EQ(fresh.getBandClipMode(kBands[i]), ClipMode::Clean);
        EXPECT_EQ(fresh.getMuteButton(kBands[i]).getText(), juce::String("M"));
        EXPECT_EQ(fresh.getSoloButton(kBands[i]).getText(), juce::String("S"));
        EXPECT_EQ(fresh.getHrListenButton(kBands[i]).getText(), juce::String("HR"));
        EXPECT_EQ(fresh.getMuteButton(kBands[i]).getAccentColour(), juce::Colour(accents[i]));
        // The HR listen button stays orange whatever the band's accent is.
        EXPECT_EQ(fresh.getHrListenButton(kBands[i]).getAccentColour(), juce::Colour(0xfff67f2d));
    }

    // Laid over a chart, only the mid band is present: no "M"/"S".
    fresh.setBounds(0, 0, kWidth, kHeight);
    EXPECT_EQ(fresh.getPresentBandCount(), 1);
    EXPECT_TRUE(fresh.isBandPresent(Band::Mid));
    for (auto band : kBands)
        EXPECT_FALSE(fresh.isBandToggleVisible(band, false));
    // Giving the overlay bounds does not move the crossovers.
    EXPECT_FLOAT_EQ(fresh.getLowMidHz(), 20.0f);
    EXPECT_FLOAT_EQ(fresh.getMidHighHz(), 20000.0f);
}

TEST_F(MultibandChartOverlayTest, CrossoversKeepTheirRootTwoSpacingLowMidYielding)
{
    struct Step
    {
        const char* name;
        float lowMid;
        float midHigh;
        float expectedLowMid;
        float expectedMidHigh;
    };
    // Traced steps. At 1000/1100 the ratio is 1.1, below √2, so mid/high stays and low/mid yields
    // to 1100/√2 ≈ 777.8. At 5000/8000 low/mid is first limited by the mid/high still in force
    // (2500), giving 2500/√2 ≈ 1767.8; repeating the call then accepts 5000. Out-of-axis values
    // clamp to 20 and 20000. A crossed pair keeps mid/high at 100 and pushes low/mid down to
    // 100/√2 ≈ 70.7.
    const Step steps[] = {
        { "three bands", 250.0f, 2500.0f, 250.0f, 2500.0f },
        { "squeezed together", 1000.0f, 1100.0f, 777.8f, 1100.0f },
        { "back to three bands", 250.0f, 2500.0f, 250.0f, 2500.0f },
        { "low/mid still bounded by the old partner", 5000.0f, 8000.0f, 1767.8f, 8000.0f },
        { "the same again", 5000.0f, 8000.0f, 5000.0f, 8000.0f },
        { "outside the axis", 1.0f, 1.0e6f, 20.0f, 20000.0f },
        { "crossed over", 9000.0f, 100.0f, 100.0f / kRootTwo, 100.0f },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        overlay.setCrossoverHz(step.lowMid, step.midHigh);
        EXPECT_NEAR(overlay.getLowMidHz(), step.expectedLowMid, 0.05f);
        EXPECT_NEAR(overlay.getMidHighHz(), step.expectedMidHigh, 0.05f);
        // The √2 gap holds after every step; the 0.99999 factor allows for float rounding.
        EXPECT_GE(overlay.getMidHighHz() / overlay.getLowMidHz(), kRootTwo * 0.99999f);
        // The tags show exactly the clamped values, not the requested ones.
        EXPECT_EQ(overlay.getFrequencyTag(0).getFrequencyHz(), overlay.getLowMidHz());
        EXPECT_EQ(overlay.getFrequencyTag(1).getFrequencyHz(), overlay.getMidHighHz());
    }
    // Setting crossovers from code fires no callbacks.
    EXPECT_TRUE(events.empty());
}

TEST_F(MultibandChartOverlayTest, NonFiniteValuesAndBandsOutsideTheThreeChangeNothing)
{
    // A non-default state first, so the "nothing changed" check cannot pass merely by matching
    // defaults.
    splitIntoThreeBands();
    overlay.setBandMixPercent(Band::Mid, 40.0f);
    overlay.setBandMuted(Band::Low, true);
    overlay.setBandClipMode(Band::High, ClipMode::Soft);
    overlay.setBandHrListen(Band::Mid, true);

    struct Operation
    {
        const char* name;
        std::function<void(MultibandChartOverlay&)> run;
    };
    std::vector<Operation> operations {
        { "crossovers NaN", [](auto& o) { o.setCrossoverHz(kNaN, kNaN); } },
        { "crossovers infinite", [](auto& o) { o.setCrossoverHz(kInf, -kInf); } },
        { "crossovers -inf, +inf", [](auto& o) { o.setCrossoverHz(-kInf, kInf); } },
    };
    for (float bad : { kNaN, kInf, -kInf })
        operations.push_back({ "mix non-finite", [bad](auto& o) { o.setBandMixPercent(Band::Mid, bad); } });
    for (auto band : kOutsideBands)
    {
        operations.push_back({ "mix", [band](auto& o) { o.setBandMixPercent(band, 10.0f); } });
        operations.push_back({ "mute", [band](auto& o) { o.setBandMuted(band, true); } });
        operations.push_back({ "solo", [band](auto& o) { o.setBandSoloed(band, true); } });
        operations.push_back({ "listen", [band](auto& o) { o.setBandHrListen(band, true); } });
        operations.push_back({ "clip", [band](auto& o) { o.setBandClipMode(band, ClipMode::Hard); } });
        operations.push_back({ "commit clip", [band](auto& o) { o.commitBandClipMode(band, ClipMode::Hard); } });
        // Result 3 would pick Hard for a real band.
        operations.push_back({ "menu result", [band](auto& o) { o.handleClipMenuResult(band, 3); } });
        // Asking for a menu for a nonexistent band must open nothing; the modal count below checks
        // this.
        operations.push_back({ "show menu", [band](auto& o) { o.showClipMenu(band); } });
    }
    // Result 0 means the menu was dismissed, so Low's mode stays as it was.
    operations.push_back({ "menu dismissed", [](auto& o) { o.handleClipMenuResult(Band::Low, 0); } });

    const auto before = OverlayState::of(overlay);
    for (const auto& operation : operations)
    {
        SCOPED_TRACE(operation.name);
        operation.run(overlay);
        // Compared after each operation, so the one that changes state fails under its own trace
        // name.
        EXPECT_TRUE(OverlayState::of(overlay) == before);
    }
    // Pumps messages so that any menu shown asynchronously would exist before the modal components
    // are counted.
    uitest::pumpMessages(30);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE(events.empty());

    // Queries about bands outside 0..2 answer neutrally.
    for (auto band : kOutsideBands)
    {
        SCOPED_TRACE(static_cast<int>(band));
        // Neutral answers: zero mix, the orange default accent, no flags set, empty ranges and
        // bounds, and nothing present or visible.
        EXPECT_EQ(overlay.getBandMixPercent(band), 0.0f);
        EXPECT_EQ(overlay.getBandAccent(band), juce::Colour(0xfff67f2d));
        EXPECT_FALSE(overlay.isBandMuted(band) || overlay.isBandSoloed(band) || overlay.isBandHrListen(band));
        EXPECT_EQ(overlay.getBandClipMode(band), ClipMode::Clean);
        EXPECT_EQ(overlay.getBandPixelRange(band), juce::Range<int>(0, 0));
        EXPECT_FALSE(overlay.isBandPresent(band));
        EXPECT_FALSE(overlay.isBandToggleVisible(band, true));
        EXPECT_FALSE(overlay.isBandHrListenVisible(band));
        EXPECT_FALSE(overlay.isBandClipVisible(band));
        EXPECT_TRUE(overlay.getBandToggleBounds(band, false).isEmpty());
        EXPECT_TRUE(overlay.getBandHrListenBounds(band).isEmpty());
        EXPECT_TRUE(overlay.getBandClipBounds(band).isEmpty());
        EXPECT_FALSE(overlay.isBandEffectivelySilenced(band));
    }
    // Marker indexes outside 0..2 clamp to the nearest end.
    EXPECT_EQ(overlay.bandMarkerBounds(-1), overlay.bandMarkerBounds(0));
    EXPECT_EQ(overlay.bandMarkerBounds(3), overlay.bandMarkerBounds(2));
    // A NaN mix is shown as 0%.
    EXPECT_EQ(MultibandChartOverlay::mixMarkerText(kNaN), juce::String("Mix: 0%"));
}

TEST_F(MultibandChartOverlayTest, MixIsLimitedAndRepaintsOnlyOnChange)
{
    uitest::RepaintCounter repaints(overlay);
    // 100 is already the default and 150 clamps to 100, so neither call changes anything or
    // repaints.
    overlay.setBandMixPercent(Band::Mid, 100.0f);
    overlay.setBandMixPercent(Band::Mid, 150.0f);
    EXPECT_EQ(repaints.count(), 0);
    EXPECT_FLOAT_EQ(overlay.getBandMixPercent(Band::Mid), 100.0f);
    // -20 clamps to 0, a real change, which brings the repaint count to one.
    overlay.setBandMixPercent(Band::Low, -20.0f);
    EXPECT_FLOAT_EQ(overlay.getBandMixPercent(Band::Low), 0.0f);
    EXPECT_EQ(repaints.count(), 1);
    // Fractional values are stored as given; only the marker text rounds them.
    overlay.setBandMixPercent(Band::High, 37.6f);
    EXPECT_FLOAT_EQ(overlay.getBandMixPercent(Band::High), 37.6f);
    EXPECT_TRUE(events.empty());
}

TEST_F(MultibandChartOverlayTest, FlagSettersRepaintOnlyOnChange)
{
    struct Case
    {
        const char* name;
        std::function<void()> same;
        std::function<void()> changed;
    };
    // Each "same" call repeats the current value and each "changed" call sets a new one. Every
    // case touches a different property, so the earlier cases' changes do not affect later ones.
    const Case cases[] = {
        { "active band", [&] { overlay.setActiveBand(Band::Mid); }, [&] { overlay.setActiveBand(Band::High); } },
        { "highlight", [&] { overlay.setActiveBandHighlightVisible(true); },
          [&] { overlay.setActiveBandHighlightVisible(false); } },
        { "markers", [&] { overlay.setBandMixEnabled(true); }, [&] { overlay.setBandMixEnabled(false); } },
        // The owner pushes these on every refresh: unchanged, they must not repaint.
        { "crossovers", [&] { overlay.setCrossoverHz(20.0f, 20000.0f); },
          [&] { overlay.setCrossoverHz(250.0f, 2500.0f); } },
        { "accents",
          [&] { overlay.setBandAccents(juce::Colour(0xff8a92a0), juce::Colour(0xfff67f2d), juce::Colour(0xff8a92a0)); },
          [&] { overlay.setBandAccents(juce::Colours::red, juce::Colour(0xfff67f2d), juce::Colour(0xff8a92a0)); } },
        { "mute", [&] { overlay.setBandMuted(Band::Low, false); }, [&] { overlay.setBandMuted(Band::Low, true); } },
        { "solo", [&] { overlay.setBandSoloed(Band::High, false); }, [&] { overlay.setBandSoloed(Band::High, true); } },
        { "clip mode", [&] { overlay.setBandClipMode(Band::Mid, MultibandChartOverlay::ClipMode::Clean); },
          [&] { overlay.setBandClipMode(Band::Mid, MultibandChartOverlay::ClipMode::Hard); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        uitest::RepaintCounter repaints(overlay);
        c.same();
        EXPECT_EQ(repaints.count(), 0);
        c.changed();
        EXPECT_GT(repaints.count(), 0);
    }

    // Unlike out-of-range band setters, an out-of-range active band is stored; it just matches no
    // column.
    overlay.setActiveBand(static_cast<Band>(7)); // kept as it is: it simply tints no column
    EXPECT_EQ(static_cast<int>(overlay.getActiveBand()), 7);
    EXPECT_TRUE(events.empty());
}

TEST_F(MultibandChartOverlayTest, BandStatesAreMirroredIntoTheirButtons)
{
    overlay.setBandMuted(Band::Low, true);
    overlay.setBandSoloed(Band::High, true);
    overlay.setBandHrListen(Band::Mid, true);
    overlay.setBandClipMode(Band::Mid, ClipMode::Hard);
    // An out-of-range clip mode leaves Low reading Clean.
    overlay.setBandClipMode(Band::Low, static_cast<ClipMode>(6));
    EXPECT_TRUE(overlay.getMuteButton(Band::Low).isOn());
    EXPECT_FALSE(overlay.getMuteButton(Band::Mid).isOn());
    EXPECT_TRUE(overlay.getSoloButton(Band::High).isOn());
    EXPECT_TRUE(overlay.getHrListenButton(Band::Mid).isOn());
    // With only Mid listening, isHrListen is true: it reports whether any band listens.
    EXPECT_TRUE(overlay.isHrListen());
    EXPECT_EQ(overlay.getClipButton(Band::Mid).getText(), juce::String("HARD"));
    EXPECT_EQ(overlay.getBandClipMode(Band::Low), ClipMode::Clean);

    // setHrListen sets every band at once and updates their buttons too.
    overlay.setHrListen(true);
    EXPECT_TRUE(overlay.isBandHrListen(Band::Low) && overlay.isBandHrListen(Band::High));
    overlay.setHrListen(false);
    EXPECT_FALSE(overlay.isHrListen());
    EXPECT_FALSE(overlay.getHrListenButton(Band::Mid).isOn());

    const juce::Colour low { 0xff20c7d8 }, mid { 0xff45d46b }, high { 0xffd84a9a };
    overlay.setBandAccents(low, mid, high);
    EXPECT_EQ(overlay.getBandAccent(Band::High), high);
    EXPECT_EQ(overlay.getMuteButton(Band::Low).getAccentColour(), low);
    EXPECT_EQ(overlay.getSoloButton(Band::Mid).getAccentColour(), mid);
    EXPECT_EQ(overlay.getClipButton(Band::High).getAccentColour(), high);
    // Accents reach the mute, solo and clip buttons, but never the HR listen button.
    EXPECT_EQ(overlay.getHrListenButton(Band::High).getAccentColour(), juce::Colour(0xfff67f2d));
    EXPECT_TRUE(events.empty());
}

TEST_F(MultibandChartOverlayTest, SilencedBandsFollowSoloOverMuteAmongPresentBands)
{
    struct Case
    {
        const char* name;
        bool threeBands;
        std::array<bool, 3> muted;
        std::array<bool, 3> soloed;
        std::array<bool, 3> silenced;
    };
    // "Solo wins over mute": Mid is both muted and soloed, so it plays and the unsoloed Low and
    // High are silenced. In the single-band cases Low and High are absent, so neither their mute
    // nor a solo on Low silences anything.
    const Case cases[] = {
        { "nothing set", true, {}, {}, {} },
        { "mute only", true, { true, false, false }, {}, { true, false, false } },
        { "solo wins over mute", true, { false, true, false }, { false, true, false }, { true, false, true } },
        { "two soloed", true, {}, { true, false, true }, { false, true, false } },
        { "absent bands are never silenced", false, { true, false, true }, { true, false, false }, {} },
        { "a soloed absent band silences nothing", false, {}, { true, false, false }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingOverlay fixture;
        if (c.threeBands)
            fixture.splitIntoThreeBands();
        for (std::size_t i = 0; i < 3; ++i)
        {
            fixture.overlay.setBandMuted(kBands[i], c.muted[i]);
            fixture.overlay.setBandSoloed(kBands[i], c.soloed[i]);
        }
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(fixture.overlay.isBandEffectivelySilenced(kBands[i]), c.silenced[i]) << bandName(kBands[i]);
    }
}

// Gestures ---------------------------------------------------------------------------------------

TEST_F(MultibandChartOverlayTest, HandleDragReportsEveryChangeUntilTheReleaseEvenOutside)
{
    // The split puts the crossovers at 250 Hz and 2500 Hz, as the expectations below rely on.
    splitIntoThreeBands();
    uitest::SimulatedMouse mouse(overlay);
    // Within a few pixels of the crossover the press grabs the handle; 7 pixels away it selects a
    // band instead.
    mouse.press(at(kLowMidX + 4, 200)); // on the grip band
    mouse.dragTo(at(100, 200));
    // Only x maps to frequency, so a purely vertical move changes nothing and is not reported.
    mouse.dragTo(at(100, 250)); // same column: no report
    // Past the partner the value pins at 2500/√2 ≈ 1767.8 Hz. The next move to x 420 gives the
    // same pinned value, so there is no third report.
    mouse.dragTo(at(400, 600)); // past the partner: pinned at 2500 / √2
    mouse.dragTo(at(420, 600));
    mouse.release();
    // After release, further movement must not move the crossover.
    mouse.dragTo(at(20, 200)); // after the release nothing follows

    EXPECT_EQ(events, Events({ "dragStarted", "lowMid", "lowMid", "dragEnded" }));
    ASSERT_EQ(lowMidReports.size(), 2u);
    // The expected value is computed through the handle's own x-to-Hz mapping at x 100.
    EXPECT_NEAR(lowMidReports[0], DraggableCrossoverHandle::normalisedXToHz(100.0f / 472.0f, 20.0f, 20000.0f), 0.01f);
    EXPECT_NEAR(lowMidReports[1], 2500.0f / kRootTwo, 0.01f);
    EXPECT_EQ(overlay.getFrequencyTag(0).getFrequencyHz(), lowMidReports[1]);
    EXPECT_NEAR(overlay.getCrossoverHandle(1).getConfig().clampMinHz, 2500.0f, 0.01f);
    EXPECT_FALSE(overlay.getCrossoverHandle(0).isDragging());
}

TEST_F(MultibandChartOverlayTest, TagDragReportsEveryEventAndStopsAtThePartnersLimit)
{
    splitIntoThreeBands();
    const auto tagBounds = overlay.getFrequencyTag(1).getBounds();
    // The tag is 22 pixels wide, centred on the mid/high crossover, and spans rows 15..88.
    ASSERT_EQ(tagBounds, juce::Rectangle<int>(kMidHighX - 11, 15, 22, 74));

    uitest::SimulatedMouse mouse(overlay);
    mouse.press(at(kMidHighX, 60)); // the tag's centre line
    mouse.dragTo(at(400, 60));
    mouse.dragTo(at(10, 60)); // far left: stops at 250 x √2
    // Unlike the handle, the tag reports every drag event, including repeats of the same pinned
    // value.
    mouse.dragTo(at(0, 70));  // pinned, still reported
    mouse.dragTo(at(-300, 70));
    mouse.release();

    EXPECT_EQ(events, Events({ "dragStarted", "midHigh", "midHigh", "midHigh", "midHigh", "dragEnded" }));
    ASSERT_EQ(midHighReports.size(), 4u);
    EXPECT_NEAR(midHighReports[0], DraggableCrossoverHandle::normalisedXToHz(400.0f / 473.0f, 20.0f, 20000.0f), 0.05f);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(midHighReports[i], 250.0f * kRootTwo, 0.01f);
    EXPECT_NEAR(overlay.getMidHighHz(), 250.0f * kRootTwo, 0.01f);
    EXPECT_NEAR(overlay.getLowMidHz(), 250.0f, 1.0e-3f);
    // The tag stays centred on its handle: its left edge is the handle x minus half its width.
    EXPECT_EQ(overlay.getFrequencyTag(1).getX(), overlay.getCrossoverHandle(1).getHandleX() - 11);
}

TEST_F(MultibandChartOverlayTest, LowMidTagCannotPassTheMidHighLimit)
{
    splitIntoThreeBands();
    uitest::SimulatedMouse mouse(overlay);
    // 5 pixels left of the crossover at row 40 lands on the low/mid tag.
    mouse.press(at(kLowMidX - 5, 40));
    for (int x : { 250, 350, 450, 473, 900 })
        mouse.dragTo(at(x, 40));
    mouse.release();
    // One report per drag. From the second onward each is the pinned 2500/√2; the first is not
    // checked.
    ASSERT_EQ(lowMidReports.size(), 5u);
    for (std::size_t i = 1; i < lowMidReports.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(lowMidReports[i], 2500.0f / kRootTwo, 0.01f);
    }
    // Pushing against the limit never moves the partner.
    EXPECT_NEAR(overlay.getMidHighHz(), 2500.0f, 1.0e-3f);
}

TEST_F(MultibandChartOverlayTest, PressOffTheGripSelectsTheBandUnderIt)
{
    splitIntoThreeBands();
    overlay.setClipEnabled(false);
    uitest::SimulatedMouse mouse(overlay);
    for (int x : { 80, kLowMidX - 7, kLowMidX + 7, 250, 400 })
        mouse.click(at(x, 200));
    // The middle of the overlay falls in the mid band, so the last click makes Mid active again.
    mouse.click(at(kWidth / 2, 200));
    EXPECT_EQ(events, Events({ "clicked:Low", "clicked:Low", "clicked:Mid", "clicked:Mid", "clicked:High",
                               "clicked:Mid" }));
    EXPECT_EQ(overlay.getActiveBand(), Band::Mid);

    // Every press reports, but only a new band repaints.
    uitest::RepaintCounter repaints(overlay);
    // Mid is already active, so this press reports but does not repaint.
    mouse.click(at(250, 200));
    EXPECT_EQ(repaints.count(), 0);
    mouse.click(at(400, 200));
    EXPECT_GT(repaints.count(), 0);
}

TEST_F(MultibandChartOverlayTest, MixMarkerDragFollowsThePointerUntilTheRelease)
{
    splitIntoThreeBands();
    overlay.setBandMixPercent(Band::Mid, 50.0f);
    const auto marker = overlay.bandMarkerBounds(1);
    // At 50% the mid marker is 64 × 18 with its top at row 150.
    ASSERT_EQ(marker, juce::Rectangle<float>(219.5f, 150.0f, 64.0f, 18.0f));

    uitest::SimulatedMouse mouse(overlay);
    // A press anywhere inside the marker starts dragging it, recorded as index 1.
    mouse.press(at(240, 160));
    EXPECT_EQ(overlay.getDraggedMixMarker(), 1);
    mouse.dragTo(at(250, 84));  // 75 %
    mouse.dragTo(at(300, 84));  // same height: nothing to report
    mouse.dragTo(at(250, 900)); // below the plot: 0 %
    mouse.dragTo(at(250, -40)); // above it: 100 %
    mouse.release();
    EXPECT_EQ(overlay.getDraggedMixMarker(), -1);
    mouse.dragTo(at(250, 200));

    // Three reports for four moves, because the move at an unchanged height reports nothing.
    EXPECT_EQ(events, Events({ "mix:Mid", "mix:Mid", "mix:Mid" }));
    EXPECT_EQ(mixReports, std::vector<float>({ 75.0f, 0.0f, 100.0f }));
    EXPECT_FLOAT_EQ(overlay.getBandMixPercent(Band::Mid), 100.0f);
}

TEST_F(MultibandChartOverlayTest, HidingTheMarkersEndsTheirDrag)
{
    splitIntoThreeBands();
    overlay.setBandMixPercent(Band::Low, 50.0f);
    uitest::SimulatedMouse mouse(overlay);
    mouse.press(overlay.bandMarkerBounds(0).getCentre());
    mouse.dragTo(at(60, 84));
    // Hiding the markers mid-drag cancels the drag. The moves after that, even once markers are
    // shown again, report nothing, so only the first move's "mix:Low" is recorded.
    overlay.setBandMixEnabled(false);
    EXPECT_EQ(overlay.getDraggedMixMarker(), -1);
    mouse.dragTo(at(60, 200));
    overlay.setBandMixEnabled(true);
    mouse.dragTo(at(60, 250));
    mouse.release();
    EXPECT_EQ(events, Events({ "mix:Low" }));

    // While hidden, a marker takes no press: the band under it is selected instead.
    overlay.setBandMixEnabled(false);
    events.clear();
    mouse.click(overlay.bandMarkerBounds(0).getCentre());
    EXPECT_EQ(events, Events({ "clicked:Low" }));
}

TEST_F(MultibandChartOverlayTest, MarkersOfAbsentBandsTakeNoPress)
{
    // One band: the low and high markers would sit in the top corners, but they are not drawn.
    overlay.setClipEnabled(false);
    // With one band only the mid marker is shown; the low and high markers exist in layout but
    // take no press.
    ASSERT_FALSE(overlay.isMixMarkerShown(0));
    ASSERT_FALSE(overlay.isMixMarkerShown(2));
    ASSERT_TRUE(overlay.isMixMarkerShown(1));
    uitest::SimulatedMouse mouse(overlay);
    mouse.press(overlay.bandMarkerBounds(0).getCentre());
    EXPECT_EQ(overlay.getDraggedMixMarker(), -1);
    mouse.dragTo(at(30, 200));
    mouse.release();
    mouse.press(overlay.bandMarkerBounds(2).getPosition().translated(11.0f, 9.0f)); // left of the tag
    mouse.dragTo(at(460, 200));
    mouse.release();
    // Both presses fall through to band selection, and the only band is Mid.
    EXPECT_EQ(events, Events({ "clicked:Mid", "clicked:Mid" }));
    EXPECT_FLOAT_EQ(overlay.getBandMixPercent(Band::Low), 100.0f);
    EXPECT_FLOAT_EQ(overlay.getBandMixPercent(Band::High), 100.0f);
}

TEST_F(MultibandChartOverlayTest, PressesInTheFreeRowsFallThroughToTheChart)
{
    struct PressRecorder : juce::Component
    {
        void mouseDown(const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    };
    juce::Component host;
    host.setBounds(0, 0, kWidth, kHeight);
    PressRecorder chart;
    chart.setBounds(host.getLocalBounds());
    host.addAndMakeVisible(chart);
    // Added after the chart, so the overlay sits on top and receives presses first.
    host.addAndMakeVisible(overlay);
    splitIntoThreeBands();
    overlay.setBandMixPercent(Band::Mid, 50.0f);

    uitest::SimulatedMouse mouse(host);
    // The top 9 rows and bottom 9 rows are not the overlay's: presses there reach the chart
    // underneath.
    for (int y : { 0, 4, 8, kHeight - 9, kHeight - 1 })
        mouse.click(at(250, y));
    EXPECT_EQ(chart.presses, 5);
    EXPECT_TRUE(events.empty());
    // Rows 9 and kHeight-10 are the first and last rows the overlay takes.
    mouse.click(at(250, 9));
    mouse.click(at(250, kHeight - 10));
    EXPECT_EQ(chart.presses, 5);
    EXPECT_EQ(events, Events({ "clicked:Mid", "clicked:Mid" }));
}

TEST_F(MultibandChartOverlayTest, ToggleButtonsReportTheirNewStates)
{
    splitIntoThreeBands();
    overlay.setHrListenVisible(true);
    // High listens beforehand, so the overall listen state stays on while Low is toggled.
    overlay.setBandHrListen(Band::High, true);
    ASSERT_TRUE(overlay.isBandToggleVisible(Band::Low, false));
    ASSERT_TRUE(overlay.isBandHrListenVisible(Band::Low));
    const auto mute = overlay.getBandToggleBounds(Band::Low, false).toFloat().getCentre();
    const auto solo = overlay.getBandToggleBounds(Band::Mid, true).toFloat().getCentre();
    const auto listen = overlay.getBandHrListenBounds(Band::Low).toFloat().getCentre();

    uitest::SimulatedMouse mouse(overlay);
    mouse.click(mute);
    mouse.click(mute);
    mouse.click(solo);
    mouse.click(listen);
    // Releasing outside the button cancels the click, so no solo event is reported.
    mouse.press(solo); // released outside: no click
    mouse.dragTo(at(250, 200));
    mouse.release();
    // Each toggle reports its band and new state as 1 or 0. A listen change is followed by an
    // "anyHr" report of the overall listen state.
    EXPECT_EQ(events, Events({ "mute:Low:1", "mute:Low:0", "solo:Mid:1", "hr:Low:1", "anyHr:1" }));
    EXPECT_TRUE(overlay.isBandSoloed(Band::Mid));
    EXPECT_TRUE(overlay.getSoloButton(Band::Mid).isOn());
    EXPECT_TRUE(overlay.isBandHrListen(Band::Low));

    events.clear();
    mouse.click(listen);
    overlay.setBandHrListen(Band::High, false);
    mouse.click(listen);
    // "anyHr" is reported after every listen click, even when it stays 1. Clearing High from code
    // adds no event.
    EXPECT_EQ(events, Events({ "hr:Low:0", "anyHr:1", "hr:Low:1", "anyHr:1" }));
    events.clear();
    mouse.click(listen);
    // Low was the last band listening, so turning it off brings anyHr to 0.
    EXPECT_EQ(events, Events({ "hr:Low:0", "anyHr:0" }));
}

TEST_F(MultibandChartOverlayTest, HiddenButtonsNeverClick)
{
    // One band: "M" and "S" are hidden, so a press where they would be selects the band.
    overlay.setClipEnabled(false);
    ASSERT_FALSE(overlay.isBandToggleVisible(Band::Mid, false));
    ASSERT_FALSE(overlay.getMuteButton(Band::Mid).isVisible());
    uitest::SimulatedMouse mouse(overlay);
    mouse.click(overlay.getBandToggleBounds(Band::Mid, false).toFloat().getCentre());
    // Clip is disabled here, so a press where the clip button would be also selects the band.
    mouse.click(overlay.getBandClipBounds(Band::Mid).toFloat().getCentre());
    EXPECT_EQ(events, Events({ "clicked:Mid", "clicked:Mid" }));
    EXPECT_FALSE(overlay.isBandMuted(Band::Mid));
}

TEST_F(MultibandChartOverlayTest, ClipMenuOffersTheThreeModesWithTheCurrentTicked)
{
    overlay.setBandClipMode(Band::High, ClipMode::Soft);
    auto menu = overlay.buildClipMenu(Band::High);
    std::vector<juce::String> texts;
    std::vector<int> ids;
    std::vector<bool> ticks;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        texts.push_back(it.getItem().text);
        ids.push_back(it.getItem().itemID);
        ticks.push_back(it.getItem().isTicked);
    }
    EXPECT_EQ(texts, std::vector<juce::String>({ "Clean", "Soft", "Hard" }));
    // Item IDs are 1..3 for Clean, Soft and Hard. Events carry the mode as 0..2.
    EXPECT_EQ(ids, std::vector<int>({ 1, 2, 3 }));
    EXPECT_EQ(ticks, std::vector<bool>({ false, true, false }));

    struct Case
    {
        int result;
        const char* event; // empty: nothing reported
        ClipMode mode;
    };
    // Traced: 3 → Hard; 0 (dismissed) reports nothing and keeps Hard; 2 → Soft; 1 → Clean; 3 →
    // Hard; and the unknown ID 7 falls back to Clean, reported as 0.
    for (const auto& c : { Case { 3, "clip:High:2", ClipMode::Hard }, Case { 0, "", ClipMode::Hard },
                           Case { 2, "clip:High:1", ClipMode::Soft }, Case { 1, "clip:High:0", ClipMode::Clean },
                           Case { 3, "clip:High:2", ClipMode::Hard }, Case { 7, "clip:High:0", ClipMode::Clean } })
    {
        SCOPED_TRACE(c.result);
        events.clear();
        overlay.handleClipMenuResult(Band::High, c.result);
        EXPECT_EQ(events, juce::String(c.event).isEmpty() ? Events() : Events({ c.event }));
        EXPECT_EQ(overlay.getBandClipMode(Band::High), c.mode);
        // The clip button must follow every change of the band's mode.
        EXPECT_EQ(overlay.getClipButton(Band::High).getClipMode(), c.mode);
    }
}

TEST_F(MultibandChartOverlayTest, PickingHardInTheClipMenuReportsItAndDismissingDoesNot)
{
    splitIntoThreeBands();
    ASSERT_TRUE(overlay.isBandClipVisible(Band::Mid));
    const auto clip = overlay.getBandClipBounds(Band::Mid).toFloat().getCentre();
    uitest::SimulatedMouse mouse(overlay);
    uitest::makeActiveApplication(overlay);

    mouse.click(clip);
    auto* menu = uitest::waitForPopupMenu();
    ASSERT_NE(menu, nullptr);
    // Escape dismisses the menu; dismissPopupMenus then makes sure it is gone before the next one
    // opens.
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::escapeKey));
    uitest::dismissPopupMenus();
    EXPECT_TRUE(events.empty());

    mouse.click(clip);
    menu = uitest::waitForPopupMenu();
    ASSERT_NE(menu, nullptr);
    // Three Down presses and Return pick Hard, as the expected event shows.
    for (int i = 0; i < 3; ++i)
        uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey));
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::returnKey));
    // The menu result arrives through the message loop, so the test pumps until the event is seen.
    ASSERT_TRUE(uitest::pumpUntil([this] { return ! events.empty(); }));
    EXPECT_EQ(events, Events({ "clip:Mid:2" }));
    EXPECT_EQ(overlay.getClipButton(Band::Mid).getText(), juce::String("HARD"));
}

TEST(MultibandChartOverlayLifetime, ClipMenuPickAfterTheOverlayIsGoneIsDropped)
{
    std::vector<juce::String> events;
    auto overlay = std::make_unique<MultibandChartOverlay>();
    overlay->setBounds(0, 0, kWidth, kHeight);
    overlay->onBandClipModeChanged = [&events](Band, ClipMode) { events.push_back("clip"); };
    // The menu is opened and then the overlay is deleted before a pick is made. The pick must not
    // reach the deleted overlay's callback, and no modal component may remain.
    ASSERT_TRUE(uitest::pickAfterTheOwnerIsDeleted(std::move(overlay),
                                           [](MultibandChartOverlay& owner) { owner.showClipMenu(Band::Mid); }));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

} // namespace
} // namespace tarvesh::ui_pro::controls
