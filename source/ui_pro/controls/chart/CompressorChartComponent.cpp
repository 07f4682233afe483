/*
 * Holds what a compressor chart draws: a transfer curve and its axis scale, three band curves,
 * eight normalised meter values, a ring of input, output and gain-reduction history, a watermark
 * and a layout. Every setter first sanitises its input, replacing non-finite values with defaults
 * and clamping ranges. It then compares the result with the stored state within a small tolerance,
 * and repaints only the plot or meter area that changed. When that area is empty, it repaints the
 * whole component instead. Changing the scale clamps every stored curve's threshold into the new
 * input range again.
 */
#include "ui_pro/controls/chart/CompressorChartComponent.h"

#include "ui_pro/controls/meters/SegmentedMeterRenderer.h"
#include "ui_pro/style/AccentColours.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

using MeterValues = CompressorChartComponent::MeterValues;
using TransferCurve = CompressorChartComponent::TransferCurve;
using TransferScale = CompressorChartComponent::TransferScale;

/// Setters call 30 times a second; a change smaller than this is no change on screen.
constexpr float kTolerance = 0.0001f;

// The ratio runs from 1, where nothing is compressed, up to 500:1. Makeup gain is held within plus
// or minus 40 dB.
constexpr float kMinRatio = 1.0f;
constexpr float kMaxRatio = 500.0f;
constexpr float kMaxMakeupDb = 40.0f;

/// The signal history keeps gain reduction down to this depth (dB).
constexpr float kHistoryMaxGainReductionDb = 48.0f;
// History levels are clamped to the range -96 dB to +24 dB, and slots that were never written
// start at the floor.
constexpr float kHistoryLevelFloorDb = -96.0f;
constexpr float kHistoryLevelCeilingDb = 24.0f;

/// The eight meter values in their slot order.
constexpr std::array<float MeterValues::*, 8> kMeterSlots {
    &MeterValues::levelLeft,         &MeterValues::levelRight,         &MeterValues::levelHoldLeft,
    &MeterValues::levelHoldRight,    &MeterValues::gainReductionLeft,  &MeterValues::gainReductionRight,
    &MeterValues::gainReductionHoldLeft, &MeterValues::gainReductionHoldRight,
};

// Compares the absolute difference with kTolerance; a NaN on either side always fails the test.
bool within(float a, float b)
{
    return std::abs(a - b) <= kTolerance;
}

// Two curves match when threshold, ratio and makeup are each within tolerance and their enabled
// flags agree.
bool sameCurve(const TransferCurve& a, const TransferCurve& b)
{
    return within(a.thresholdDb, b.thresholdDb) && within(a.ratio, b.ratio) && within(a.makeupDb, b.makeupDb) &&
           a.enabled == b.enabled;
}

// For example, an input range from -60 to -60 fails the strict ordering, so an axis of zero width
// is refused.
bool isUsableScale(const TransferScale& s)
{
    const bool finite = std::isfinite(s.inputMinDb) && std::isfinite(s.inputMaxDb) && std::isfinite(s.outputMinDb) &&
                        std::isfinite(s.outputMaxDb);
    // A span too wide for a float would turn every axis position into NaN or infinity.
    return finite && s.inputMinDb < s.inputMaxDb && s.outputMinDb < s.outputMaxDb &&
           std::isfinite(s.inputMaxDb - s.inputMinDb) && std::isfinite(s.outputMaxDb - s.outputMinDb);
}

/// Equal, both not-a-number, or within the tolerance.
bool sameLevel(float a, float b)
{
    // The a == b test also matches equal infinities, which within alone rejects because inf - inf
    // is NaN.
    return a == b || (std::isnan(a) && std::isnan(b)) || within(a, b);
}

/// Whether two band curves draw the same (the label is carried along, never drawn).
bool drawnAlike(const CompressorChartComponent::BandTransferCurve& a,
                const CompressorChartComponent::BandTransferCurve& b)
{
    return sameCurve(a.curve, b.curve) && a.accent == b.accent && a.visible == b.visible &&
           a.showTarget == b.showTarget && sameLevel(a.targetGainReductionDb, b.targetGainReductionDb);
}

// Decides whether a new history point continues the current run of identical points.
bool samePoint(const CompressorChartComponent::HistoryPoint& a, const CompressorChartComponent::HistoryPoint& b)
{
    return within(a.inputDb, b.inputDb) && within(a.outputDb, b.outputDb) &&
           within(a.gainReductionDb, b.gainReductionDb);
}

bool sameScale(const TransferScale& a, const TransferScale& b)
{
    return within(a.inputMinDb, b.inputMinDb) && within(a.inputMaxDb, b.inputMaxDb) &&
           within(a.outputMinDb, b.outputMinDb) && within(a.outputMaxDb, b.outputMaxDb);
}

/// A finite value, or the fallback.
float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

/// One history value from a channel pair: the mean of the finite ones, or the fallback when
/// neither is finite. The mean of two finite floats is taken in double, so it cannot overflow.
float combineChannels(float left, float right, float fallback)
{
    // For example, -10 and -20 give -15, -12 with NaN gives -12, and NaN with NaN gives the
    // fallback.
    const bool leftFinite = std::isfinite(left);
    const bool rightFinite = std::isfinite(right);
    if (leftFinite && rightFinite)
        return static_cast<float>((static_cast<double>(left) + right) * 0.5);
    if (leftFinite)
        return left;
    if (rightFinite)
        return right;
    return fallback;
}

} // namespace

CompressorChartComponent::CompressorChartComponent()
{
    // The chart itself ignores clicks but passes them on to its children, so the overlay's buttons
    // can still be clicked.
    setInterceptsMouseClicks(false, true);
    // The layers are added without being made visible.
    addChildComponent(plotLayer);
    addChildComponent(meterLayer);
    addChildComponent(multibandOverlay);
    // The history arrays start at the level floor and zero reduction, so slots that were never
    // written read as the quietest point.
    inputHistoryDb.fill(kHistoryLevelFloorDb);
    outputHistoryDb.fill(kHistoryLevelFloorDb);
    gainReductionHistoryDb.fill(0.0f);
}

CompressorChartComponent::~CompressorChartComponent() = default;

juce::Colour CompressorChartComponent::defaultCurveAccent()
{
    return style::laneBandAccentColour(style::SignalLaneRole::Stereo, style::SignalBandRole::Mid);
}

juce::Colour CompressorChartComponent::defaultWatermarkColour()
{
    return style::laneBaseAccentColour(style::SignalLaneRole::Stereo);
}

// Model laws.

CompressorChartComponent::TransferCurve CompressorChartComponent::sanitiseTransferCurve(TransferCurve curve) const
{
    // A non-finite threshold becomes -18 dB and is then clamped into the scale's input range. For
    // example, +10 with an input range of -60 to 0 becomes 0.
    const float threshold = finiteOr(curve.thresholdDb, -18.0f);
    curve.thresholdDb = threshold < transferScale.inputMinDb ? transferScale.inputMinDb
                                                             : std::min(threshold, transferScale.inputMaxDb);
    // A non-finite ratio falls back to 4:1 and a non-finite makeup to 0 dB before each is clamped.
    curve.ratio = std::clamp(finiteOr(curve.ratio, 4.0f), kMinRatio, kMaxRatio);
    curve.makeupDb = std::clamp(finiteOr(curve.makeupDb, 0.0f), -kMaxMakeupDb, kMaxMakeupDb);
    return curve;
}

CompressorChartComponent::MeterValues CompressorChartComponent::sanitiseMeterValues(MeterValues values)
{
    // Each slot is a fraction from 0 to 1: NaN, infinities, zero and negatives become 0, and
    // anything above 1 becomes 1.
    for (auto slot : kMeterSlots)
    {
        const float v = values.*slot;
        values.*slot = std::isfinite(v) && v > 0.0f ? std::min(v, 1.0f) : 0.0f;
    }
    return values;
}

float CompressorChartComponent::computeCurveOutputDb(float inputDb, TransferCurve curve) const
{
    // The curve is sanitised against the current scale, so a threshold outside the input axis is
    // clamped before it is used.
    curve = sanitiseTransferCurve(curve);
    float out = inputDb;
    const float over = inputDb - curve.thresholdDb;
    // For example, with threshold -20, ratio 4 and makeup 2, an input of -8 is 12 dB over, giving
    // -20 + 3 = -17 and then -15 after makeup. Below the threshold, or with the curve disabled,
    // only the makeup is added.
    if (curve.enabled && over > 0.0f && curve.ratio > 1.0f)
        out = curve.thresholdDb + over / curve.ratio;
    return out + curve.makeupDb;
}

float CompressorChartComponent::computeCurveOutputDb(float inputDb) const
{
    return computeCurveOutputDb(inputDb, transferCurve);
}

float CompressorChartComponent::rmsDbToMeterNormalised(float db)
{
    // Non-finite dB values such as -inf give an empty meter.
    if (! std::isfinite(db))
        return 0.0f;
    return SegmentedMeterRenderer::dbToNormalised(db, kLevelMeterMinDb, kLevelMeterMaxDb);
}

float CompressorChartComponent::gainReductionDbToMeterNormalised(float db)
{
    // Zero or negative reduction gives an empty meter; the scale runs from 0 to
    // kGainReductionMeterMaxDb.
    if (! std::isfinite(db) || db <= 0.0f)
        return 0.0f;
    return SegmentedMeterRenderer::dbToNormalised(db, 0.0f, kGainReductionMeterMaxDb);
}

// Setters.

void CompressorChartComponent::setTransferCurve(TransferCurve curve)
{
    // Because the curve is sanitised before the comparison, two inputs that clamp to the same
    // curve cause no repaint.
    curve = sanitiseTransferCurve(curve);
    if (sameCurve(curve, transferCurve))
        return;
    transferCurve = curve;
    repaintPlot();
}

void CompressorChartComponent::setTransferScale(TransferScale scale)
{
    // An unusable or unchanged scale is ignored, and the previous scale stays in place.
    if (! isUsableScale(scale) || sameScale(scale, transferScale))
        return;
    transferScale = scale;
    // Thresholds are clamped to the input range, so a new scale has to clamp every stored curve
    // again. Ratio and makeup do not depend on the scale.
    resanitiseCurves();
    // The whole component is repainted, not only the plot area.
    repaint();
}

void CompressorChartComponent::resanitiseCurves()
{
    transferCurve = sanitiseTransferCurve(transferCurve);
    for (auto& band : bandCurves)
        band.curve = sanitiseTransferCurve(band.curve);
}

void CompressorChartComponent::setTransferCurveAccent(juce::Colour accent)
{
    if (accent == transferCurveAccent)
        return;
    transferCurveAccent = accent;
    repaintPlot(); // the curve and the ring of the current point
}

void CompressorChartComponent::setTransferCurveAccent(style::SignalLaneRole lane, style::SignalBandRole band)
{
    setTransferCurveAccent(style::laneBandAccentColour(lane, band));
}

void CompressorChartComponent::setTransferCurveAccent(style::SignalLaneRole lane, int band)
{
    setTransferCurveAccent(style::laneBandAccentColour(lane, band));
}

void CompressorChartComponent::setBandTransferCurves(const std::array<BandTransferCurve, 3>& bands)
{
    // Each band is sanitised and stored. The repaint is skipped only when every band draws as
    // before and the active flag keeps its value.
    bool drawnAsBefore = true;
    bool anyVisible = false;
    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        auto band = bands[i];
        band.curve = sanitiseTransferCurve(band.curve);
        drawnAsBefore = drawnAsBefore && drawnAlike(band, bandCurves[i]);
        anyVisible = anyVisible || band.visible;
        bandCurves[i] = std::move(band);
    }
    // For example, if all three bands were hidden before and still are, drawnAlike holds and
    // anyVisible stays false, so nothing is repainted.
    drawnAsBefore = drawnAsBefore && anyVisible == bandCurvesActive;
    bandCurvesActive = anyVisible;
    if (! drawnAsBefore)
        repaintPlot();
}

void CompressorChartComponent::clearBandTransferCurves()
{
    // There is nothing to clear while no band is visible, even if hidden band data is still
    // stored.
    if (! bandCurvesActive)
        return;
    bandCurvesActive = false;
    // Resetting the bands to default values means the next setBandTransferCurves call compares
    // against those defaults.
    bandCurves = {};
    repaintPlot();
}

void CompressorChartComponent::setMeterValues(MeterValues values)
{
    values = sanitiseMeterValues(values);
    // The values are compared with tolerance across all eight slots, after being clamped to the
    // range 0 to 1.
    const bool unchanged = std::all_of(kMeterSlots.begin(), kMeterSlots.end(),
                                       [&](auto slot) { return within(values.*slot, meterValues.*slot); });
    if (unchanged)
        return;
    meterValues = values;
    repaintMeters();
}

void CompressorChartComponent::setMeterValuesDb(float levelLeftDb, float levelRightDb, float levelHoldLeftDb,
                                                float levelHoldRightDb, float gainReductionLeftDb,
                                                float gainReductionRightDb, float gainReductionHoldLeftDb,
                                                float gainReductionHoldRightDb)
{
    setMeterValues({ rmsDbToMeterNormalised(levelLeftDb), rmsDbToMeterNormalised(levelRightDb),
                     rmsDbToMeterNormalised(levelHoldLeftDb), rmsDbToMeterNormalised(levelHoldRightDb),
                     gainReductionDbToMeterNormalised(gainReductionLeftDb),
                     gainReductionDbToMeterNormalised(gainReductionRightDb),
                     gainReductionDbToMeterNormalised(gainReductionHoldLeftDb),
                     gainReductionDbToMeterNormalised(gainReductionHoldRightDb) });
}

void CompressorChartComponent::setMeterValuesDb(float levelLeftDb, float levelRightDb, float gainReductionLeftDb,
                                                float gainReductionRightDb)
{
    // In this form the hold values equal the live values.
    setMeterValuesDb(levelLeftDb, levelRightDb, levelLeftDb, levelRightDb, gainReductionLeftDb, gainReductionRightDb,
                     gainReductionLeftDb, gainReductionRightDb);
}

void CompressorChartComponent::setSignalHistoryValuesDb(float inputLeftDb, float inputRightDb, float outputLeftDb,
                                                        float outputRightDb, float gainReductionLeftDb,
                                                        float gainReductionRightDb)
{
    // For example, input of -10 and -20 dB gives -15, two NaNs give the -96 floor, and 40 dB is
    // clamped to 24.
    const auto level = [](float left, float right)
    {
        return std::clamp(combineChannels(left, right, kHistoryLevelFloorDb), kHistoryLevelFloorDb,
                          kHistoryLevelCeilingDb);
    };
    latestPoint.inputDb = level(inputLeftDb, inputRightDb);
    latestPoint.outputDb = level(outputLeftDb, outputRightDb);
    // A pair of reduction values falls back to 0 and is kept within 0 to 48 dB.
    latestPoint.gainReductionDb =
        std::clamp(combineChannels(gainReductionLeftDb, gainReductionRightDb, 0.0f), 0.0f, kHistoryMaxGainReductionDb);

    // The count and wrap state are captured before writing, so historyPictureChanged can compare
    // the picture before and after the push.
    const int countBefore = getHistoryPointCount();
    const bool wrappedBefore = historyWrapped;
    const auto slot = static_cast<std::size_t>(historyWriteIndex);
    inputHistoryDb[slot] = latestPoint.inputDb;
    outputHistoryDb[slot] = latestPoint.outputDb;
    gainReductionHistoryDb[slot] = latestPoint.gainReductionDb;
    // After kHistorySize pushes the index returns to 0, and from then on the ring counts as full.
    historyWriteIndex = (historyWriteIndex + 1) % kHistorySize;
    if (historyWriteIndex == 0)
        historyWrapped = true;
    if (historyPictureChanged(latestPoint, countBefore, wrappedBefore))
        repaintPlot();
}

bool CompressorChartComponent::historyPictureChanged(HistoryPoint written, int countBefore, bool wrappedBefore)
{
    // equalPointRun counts consecutive pushes equal to runStart. It is capped at kHistorySize + 1
    // so that it cannot overflow.
    const bool repeats = equalPointRun > 0 && samePoint(written, runStart);
    equalPointRun = repeats ? std::min(equalPointRun + 1, kHistorySize + 1) : 1;
    if (! repeats)
        runStart = written;
    // Fewer than two points draw nothing. Otherwise the traces stay the same flat lines, however
    // many points they span, only while every point shown before and after the push is the same
    // one, the point that left a full ring included.
    const int countAfter = getHistoryPointCount();
    if (countAfter < 2)
        return false;
    // For example, a full ring of N points needs N + 1 equal pushes, because the point pushed out
    // must match as well. A ring that has not wrapped and holds 5 points needs 5.
    const int pointsThatMustMatch = countAfter + (wrappedBefore ? 1 : 0);
    // A picture that has just reached two points always counts as changed.
    return countBefore < 2 || equalPointRun < pointsThatMustMatch;
}

void CompressorChartComponent::resetSignalHistory()
{
    // Fewer than two points draw nothing, so clearing them changes nothing on screen.
    const bool wasShown = getHistoryPointCount() >= 2;
    inputHistoryDb.fill(kHistoryLevelFloorDb);
    outputHistoryDb.fill(kHistoryLevelFloorDb);
    gainReductionHistoryDb.fill(0.0f);
    historyWriteIndex = 0;
    historyWrapped = false;
    latestPoint = {};
    // A zero run makes the next push start a new run.
    equalPointRun = 0;
    if (wasShown)
        repaintPlot();
}

int CompressorChartComponent::getHistoryPointCount() const
{
    // Until the first wrap, the write index equals the number of points pushed.
    return historyWrapped ? kHistorySize : historyWriteIndex;
}

CompressorChartComponent::HistoryPoint CompressorChartComponent::getHistoryPoint(int index) const
{
    // An index outside the range returns a default point.
    if (index < 0 || index >= getHistoryPointCount())
        return {};
    // Index 0 is the oldest point, which sits at the write index once the ring has wrapped. For
    // example, with a ring of 4 and a write index of 1, index 0 reads slot 1 and index 3 reads
    // slot 0.
    const auto slot = static_cast<std::size_t>(historyWrapped ? (historyWriteIndex + index) % kHistorySize : index);
    return { inputHistoryDb[slot], outputHistoryDb[slot], gainReductionHistoryDb[slot] };
}

void CompressorChartComponent::setCustomTransferFunction(TransferFunction function)
{
    customTransferFunction = std::move(function);
    // This always repaints, because a function cannot be compared with the stored one.
    repaintPlot();
}

void CompressorChartComponent::setChannelWatermark(const juce::String& title, const juce::String& value,
                                                   juce::Colour colour)
{
    // Nothing happens when the watermark is already shown with the same title, value and colour.
    if (watermarkShown && title == watermarkTitle && value == watermarkValue && colour == watermarkColour)
        return;
    watermarkShown = true;
    watermarkTitle = title;
    watermarkValue = value;
    watermarkColour = colour;
    repaintPlot();
}

void CompressorChartComponent::setChannelWatermark(const juce::String& title, const juce::String& value)
{
    setChannelWatermark(title, value, defaultWatermarkColour());
}

void CompressorChartComponent::clearChannelWatermark()
{
    if (! watermarkShown)
        return;
    watermarkShown = false;
    watermarkTitle.clear();
    watermarkValue.clear();
    // The colour returns to the default accent.
    watermarkColour = defaultWatermarkColour();
    repaintPlot();
}

void CompressorChartComponent::setMultibandOverlayVisible(bool shouldBeVisible)
{
    // Layout and a full repaint happen only when the visibility actually changes.
    if (shouldBeVisible == overlayVisible)
        return;
    overlayVisible = shouldBeVisible;
    multibandOverlay.setVisible(overlayVisible);
    resized();
    repaint();
}

void CompressorChartComponent::setLayout(Layout newLayout)
{
    // Gaps and paddings below 0 become 0, and the meter keeps a width of at least 1 px.
    for (int* distance : { &newLayout.axisGap, &newLayout.meterTop, &newLayout.meterRight, &newLayout.meterBottom,
                           &newLayout.outerPad, &newLayout.meterGap, &newLayout.groupGap })
        *distance = std::max(*distance, 0);
    newLayout.meterWidth = std::max(newLayout.meterWidth, 1);
    layout = newLayout;
    resized();
    repaint();
}

void CompressorChartComponent::repaintPlot()
{
    repaintAreaOrAll(getPlotRepaintBounds());
}

void CompressorChartComponent::repaintMeters()
{
    repaintAreaOrAll(getMeterRepaintBounds());
}

// An empty area would repaint nothing, so the whole component is repainted instead.
void CompressorChartComponent::repaintAreaOrAll(juce::Rectangle<int> area)
{
    if (! area.isEmpty())
        repaint(area);
    else
        repaint();
}

} // namespace tarvesh::ui_pro::controls
