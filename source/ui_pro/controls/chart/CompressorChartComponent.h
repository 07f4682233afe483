#pragma once

#include "ui_pro/controls/chart/MultibandChartOverlay.h"
#include "ui_pro/controls/chart/ParentAreaLayer.h"
#include "ui_pro/style/SignalBandRole.h"
#include "ui_pro/style/SignalLaneRole.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tarvesh::ui_pro::controls
{

/// The chart of what one lane's compressor does: the static transfer curve (output level over
/// input level, in dB) on a dB grid, or one curve per band in that band's column, gain-reduction
/// target markers, a 240-point history of input, output and gain reduction, two level and two
/// gain-reduction meters with readouts, and a two-line channel watermark. A multiband overlay is
/// laid over the plotting area as a child.
///
/// A pure view: it shows what its owner pushes through the setters, fires no callbacks and takes
/// no mouse input itself (its overlay does). Setters sanitise their input and repaint only when the
/// picture changes, and then only the part that changed: the plotting area for curves, history and
/// watermark, the meter column for meter values (setCustomTransferFunction and setLayout always
/// repaint). Its owner feeds it 30 times a second, so an unchanged picture must cost nothing, and
/// a moving one only its own area: the plotting area and the meter column are painted by opaque
/// layers of their own, so nothing behind the chart is painted again with them.
/// Nothing non-finite ever reaches a path or a pixel. Message thread.
class CompressorChartComponent : public juce::Component
{
public:
    /// Grid divisions across each axis of the transfer plot.
    static constexpr int kGridLines = 10;
    /// Radius of the chart's rounded frame, in pixels: this far inside its edges its picture is
    /// opaque.
    static constexpr int kCornerRadius = 4;

    /// A hard-knee compressor curve.
    struct TransferCurve
    {
        float thresholdDb = -18.0f; ///< input level where compression starts
        float ratio = 4.0f;         ///< compression ratio above the threshold
        float makeupDb = 0.0f;      ///< gain added to the whole curve
        bool enabled = true;        ///< false: no compression, the input plus the makeup
    };

    /// The dB ranges of the two axes.
    struct TransferScale
    {
        float inputMinDb = -60.0f;
        float inputMaxDb = 0.0f;
        float outputMinDb = -30.0f;
        float outputMaxDb = 0.0f;
    };

    /// One band's curve, drawn in its own column while the chart is in per-band mode.
    struct BandTransferCurve
    {
        TransferCurve curve;
        juce::Colour accent = defaultCurveAccent(); ///< colour of its curve and target marker
        juce::String label;                        ///< carried along; the chart draws no text from it
        float targetGainReductionDb = 0.0f;        ///< stored as given, drawn clamped to 0..30 dB
        bool showTarget = false;                   ///< draw the gain-reduction target marker
        bool visible = false;                      ///< draw the curve; any visible band means per-band drawing
    };

    /// The meters' values, each 0..1 of its meter's height.
    struct MeterValues
    {
        float levelLeft = 0.0f;              ///< left level meter and "IN" readout
        float levelRight = 0.0f;             ///< right level meter and "IN" readout
        float levelHoldLeft = 0.0f;          ///< peak marker of the left level meter
        float levelHoldRight = 0.0f;         ///< peak marker of the right level meter
        float gainReductionLeft = 0.0f;      ///< left gain-reduction meter and "GR" readout
        float gainReductionRight = 0.0f;     ///< right gain-reduction meter and "GR" readout
        float gainReductionHoldLeft = 0.0f;  ///< peak marker of the left gain-reduction meter
        float gainReductionHoldRight = 0.0f; ///< peak marker of the right gain-reduction meter
    };

    /// Pixel distances of the meter column.
    struct Layout
    {
        int axisGap = 54;    ///< output-axis label strip right of the plotting area
        int meterTop = 25;   ///< meters' distance from the top edge (room for the readouts)
        int meterRight = 1;  ///< meter column's distance from the right edge
        int meterBottom = 0; ///< meters' distance from the bottom edge
        int outerPad = 1;    ///< margin at both sides of the meter column
        int meterWidth = 12; ///< width of each of the four meters
        int meterGap = 4;    ///< gap between the left and right meter of a group
        int groupGap = 14;   ///< gap between the level and the gain-reduction group
        bool showMeters = true;
    };

    /// One point of the signal history.
    struct HistoryPoint
    {
        float inputDb = -96.0f;
        float outputDb = -96.0f;
        float gainReductionDb = 0.0f;
    };

    using TransferFunction = std::function<float(float)>;

    /// How far the plot's and the meters' layers reach past the areas that repaint (within the
    /// chart's opaque inside): a repaint rounded out to whole pixels of the screen must stay within
    /// the whole pixels a layer covers, or JUCE would paint what lies behind the chart there too.
    /// Enough for any window scale above 1/4.
    static constexpr int kLayerMargin = 4;
    /// Points the history keeps (8 seconds at the editor's 30 Hz).
    static constexpr int kHistorySize = 240;
    /// The level meters span -48..+12 dBFS.
    static constexpr float kLevelMeterMinDb = -48.0f;
    static constexpr float kLevelMeterMaxDb = 12.0f;
    /// The gain-reduction meters span 0..24 dB.
    static constexpr float kGainReductionMeterMaxDb = 24.0f;

    /// Default curve, scale, layout and accents, no band curves, no watermark, an empty history,
    /// the overlay added as a hidden child. Clicks reach only the children.
    CompressorChartComponent();
    ~CompressorChartComponent() override;

    CompressorChartComponent(const CompressorChartComponent&) = delete;
    CompressorChartComponent& operator=(const CompressorChartComponent&) = delete;

    // Setters.

    /// Sanitises and stores the main curve; repaints unless it lies within 0.0001 of the stored one.
    void setTransferCurve(TransferCurve curve);
    /// Takes a finite, ordered scale with finite spans that differs by more than 0.0001 from the
    /// stored one, re-sanitises every curve against it and repaints; ignores any other.
    void setTransferScale(TransferScale scale);
    /// The main curve's accent; repaints when it changed.
    void setTransferCurveAccent(juce::Colour accent);
    /// The main curve's accent from a lane's band family.
    void setTransferCurveAccent(style::SignalLaneRole lane, style::SignalBandRole band);
    /// The same with a band number: 0 or less low, 1 mid, 2 or more high.
    void setTransferCurveAccent(style::SignalLaneRole lane, int band);
    /// Stores the three band curves (low, mid, high; each curve sanitised); any visible band turns
    /// the band curves on. Repaints the plotting area unless every drawn field is what it was.
    void setBandTransferCurves(const std::array<BandTransferCurve, 3>& bands);
    /// Turns the band curves off and resets them; nothing when they are off.
    void clearBandTransferCurves();
    /// Sanitises and stores the meter values; repaints unless every slot lies within 0.0001.
    void setMeterValues(MeterValues values);
    /// The meter values from levels (dBFS) and gain reductions (dB), each with its hold.
    void setMeterValuesDb(float levelLeftDb, float levelRightDb, float levelHoldLeftDb, float levelHoldRightDb,
                          float gainReductionLeftDb, float gainReductionRightDb, float gainReductionHoldLeftDb,
                          float gainReductionHoldRightDb);
    /// The same with each hold equal to its value.
    void setMeterValuesDb(float levelLeftDb, float levelRightDb, float gainReductionLeftDb,
                          float gainReductionRightDb);
    /// Appends one history point, each pair of channels combined into one value. Repaints the
    /// plotting area unless the traces stay the same: every point shown before and after is one and
    /// the same (within 0.0001 dB), so the lines are the same flat lines.
    void setSignalHistoryValuesDb(float inputLeftDb, float inputRightDb, float outputLeftDb, float outputRightDb,
                                  float gainReductionLeftDb, float gainReductionRightDb);
    /// Empties the history; repaints when it showed something.
    void resetSignalHistory();
    /// Draws the main curve through this function (input dB to output dB) instead of the curve's
    /// own law; an empty function removes it. Always repaints.
    void setCustomTransferFunction(TransferFunction function);
    /// Shows the watermark; repaints unless it is shown with the same texts and colour.
    void setChannelWatermark(const juce::String& title, const juce::String& value, juce::Colour colour);
    /// The same in the stereo lane's colour.
    void setChannelWatermark(const juce::String& title, const juce::String& value);
    /// Hides the watermark and forgets its texts and colour; nothing when it is hidden.
    void clearChannelWatermark();
    /// Shows or hides the overlay; per-band drawing needs it shown. Repaints on change.
    void setMultibandOverlayVisible(bool shouldBeVisible);
    /// Stores the layout (distances below 0 become 0, meterWidth below 1 becomes 1), lays out and
    /// repaints.
    void setLayout(Layout newLayout);

    // The model's laws.

    /// The curve with every value made finite and limited: threshold into the input range,
    /// ratio 1..500, makeup -40..40 dB.
    TransferCurve sanitiseTransferCurve(TransferCurve curve) const;
    /// Each value non-finite or below 0 gives 0, above 1 gives 1. Any thread.
    static MeterValues sanitiseMeterValues(MeterValues values);
    /// Output level of the (sanitised) curve for an input level, in dB.
    float computeCurveOutputDb(float inputDb, TransferCurve curve) const;
    /// The same for the main curve.
    float computeCurveOutputDb(float inputDb) const;
    /// Where a point lies in the rectangle: the input level across, the output level upwards, each
    /// pinned to its axis; a non-finite level reads as its axis minimum.
    juce::Point<float> dbPointToChart(float inputDb, float outputDb, juce::Rectangle<float> area) const;
    /// Level-meter position 0..1 of an RMS level over -48..+12 dBFS; 0 for a non-finite level.
    /// Any thread.
    static float rmsDbToMeterNormalised(float db);
    /// Gain-reduction meter position 0..1 over 0..24 dB; 0 at or below 0 and when not finite.
    /// Any thread.
    static float gainReductionDbToMeterNormalised(float db);

    // Texts the chart draws (tests compare these instead of pixels). Any thread.

    /// An output-axis label: whole within 0.01 of a whole number, else one decimal; halves
    /// away from zero, never a negative zero.
    static juce::String outputAxisLabelText(float db);
    /// The "IN" readout: "-" while neither level exceeds 0.001, else "left/right" in whole dBFS,
    /// the inverse of the level meters' mapping.
    static juce::String levelReadoutText(const MeterValues& values);
    /// The "GR" readout: "-" while neither gain reduction exceeds 0.001, else "left/right" in dB
    /// with one decimal.
    static juce::String gainReductionReadoutText(const MeterValues& values);
    /// A band's target marker text, "GR target: T dB" with T clamped to 0..30 and one decimal (a
    /// non-finite target reads 0.0; the marker is not drawn then).
    static juce::String gainReductionTargetText(float targetGainReductionDb);
    /// The six output-axis labels of the current scale, top first.
    juce::StringArray getOutputAxisLabels() const;

    // Geometry in the chart's own pixels; rectangles are clipped to the chart.

    /// Width of the meter column: 0 without meters.
    int getMeterBandWidth() const;
    juce::Rectangle<int> getMeterBandBounds() const;
    juce::Rectangle<int> getLeftRmsMeterBounds() const;
    juce::Rectangle<int> getRightRmsMeterBounds() const;
    juce::Rectangle<int> getLeftGainReductionMeterBounds() const;
    juce::Rectangle<int> getRightGainReductionMeterBounds() const;
    /// The plotting area.
    juce::Rectangle<int> getChartViewportBounds() const;
    /// The output-axis label strip right of the plotting area.
    juce::Rectangle<int> getAxisBounds() const;
    /// What a change of curves, history or watermark repaints: the plotting area and the strip at
    /// its right that the curves' rounded ends and the dots on its edge reach into.
    juce::Rectangle<int> getPlotRepaintBounds() const;
    /// What a change of meter values repaints: the meter column with the readouts above it.
    juce::Rectangle<int> getMeterRepaintBounds() const;
    /// The low, mid and high columns of the plotting area, split at the overlay's crossovers.
    std::array<juce::Rectangle<float>, 3> getBandColumns() const;
    /// A 22 x 22 rectangle around each knee dot drawn (clipped to the plotting area).
    std::vector<juce::Rectangle<int>> getKneeHitBounds() const;

    // State, read-only.

    const TransferCurve& getTransferCurve() const { return transferCurve; }
    const TransferScale& getTransferScale() const { return transferScale; }
    juce::Colour getTransferCurveAccent() const { return transferCurveAccent; }
    const std::array<BandTransferCurve, 3>& getBandTransferCurves() const { return bandCurves; }
    bool areBandCurvesActive() const { return bandCurvesActive; }
    /// Band curves on and overlay shown: one curve per band; otherwise the single main curve.
    bool isPerBandMode() const { return bandCurvesActive && overlayVisible; }
    const MeterValues& getMeterValues() const { return meterValues; }
    bool hasCustomTransferFunction() const { return static_cast<bool>(customTransferFunction); }
    bool isChannelWatermarkShown() const { return watermarkShown; }
    const juce::String& getChannelWatermarkTitle() const { return watermarkTitle; }
    const juce::String& getChannelWatermarkValue() const { return watermarkValue; }
    juce::Colour getChannelWatermarkColour() const { return watermarkColour; }
    bool isMultibandOverlayVisible() const { return overlayVisible; }
    const Layout& getLayout() const { return layout; }
    /// Ring slot the next history point goes to, 0..239.
    int getHistoryWriteIndex() const { return historyWriteIndex; }
    /// Whether the history has filled all 240 points once.
    bool hasHistoryWrapped() const { return historyWrapped; }
    /// Points held: 240 once wrapped, else the points written so far.
    int getHistoryPointCount() const;
    /// A held point, 0 the oldest; a default point outside 0..count-1.
    HistoryPoint getHistoryPoint(int index) const;
    /// The latest point pushed (-96, -96, 0 after a reset).
    HistoryPoint getLatestHistoryPoint() const { return latestPoint; }

    // Component.

    /// Background and frame, grid and labels, watermark, history, curves, meter column.
    void paint(juce::Graphics& g) override;
    /// The chart's picture without the meter column: background and frame, grid and labels,
    /// watermark, and history and curves: for the plotting area's layer (which paints through it)
    /// always, else where the clip reaches the plotting area and its marks.
    void paintPlot(juce::Graphics& g, bool forPlotLayer = false) const;
    /// Lays the overlay over the plotting area, grown 9 px upwards and 18 px taller.
    void resized() override;

    /// The multiband layer over the plotting area; the owner configures and binds it directly.
    MultibandChartOverlay multibandOverlay;

private:
    static juce::Colour defaultCurveAccent();
    static juce::Colour defaultWatermarkColour();

    void resanitiseCurves();
    /// Whether any of the area lies inside the clip.
    static bool clipReachesInto(juce::Graphics& g, juce::Rectangle<int> area);
    /// Repaints the plot's area (the whole chart while the chart has none).
    void repaintPlot();
    /// Repaints the meter column's area (the whole chart while the chart has none).
    void repaintMeters();
    /// Repaints the area, or the whole chart when it is empty.
    void repaintAreaOrAll(juce::Rectangle<int> area);
    /// Whether the point just written changed the traces, given the count shown before and
    /// whether the ring had wrapped then (the oldest point left it); keeps the run of equal points.
    bool historyPictureChanged(HistoryPoint written, int countBefore, bool wrappedBefore);
    /// The part of a band column its curve uses: 1 px in from the left, 2 px narrower.
    static juce::Rectangle<float> innerColumnOf(juce::Rectangle<float> column);
    /// The knee point of the main curve (or of the custom function) in the plotting area; false
    /// when the function gives no finite level at the threshold.
    bool singleKneePoint(juce::Rectangle<float> viewport, juce::Point<float>& knee) const;
    /// The knee point of a band's curve drawn in its column.
    juce::Point<float> bandKneePoint(const TransferCurve& curve, juce::Rectangle<float> innerColumn,
                                     juce::Rectangle<float> viewport) const;
    /// Position 0..1 of a level on the input (or output) axis; a non-finite level gives 0.
    float inputAxisPosition(float db) const;
    float outputAxisPosition(float db) const;
    /// The level of grid line i (0 the bottom, 10 the top) of the input or output axis.
    float inputGridValue(int line) const;
    float outputGridValue(int line) const;

    // Painting, split over the painting files.
    void drawChartGrid(juce::Graphics& g, juce::Rectangle<float> viewport) const;
    void drawChannelWatermark(juce::Graphics& g, juce::Rectangle<float> viewport) const;
    void drawSignalHistory(juce::Graphics& g, juce::Rectangle<float> viewport) const;
    void drawTransferCurve(juce::Graphics& g, juce::Rectangle<float> viewport) const;
    void drawCurveInColumn(juce::Graphics& g, const TransferCurve& curve, juce::Colour accent,
                           juce::Rectangle<float> column, juce::Rectangle<float> viewport, bool useCustom) const;
    void drawKneeLabel(juce::Graphics& g, juce::Point<float> knee, juce::Rectangle<float> column,
                       juce::Rectangle<float> viewport, juce::Colour accent) const;
    void drawGainReductionTarget(juce::Graphics& g, const BandTransferCurve& band, juce::Rectangle<float> innerColumn,
                                 juce::Rectangle<float> viewport) const;
    void drawMeterColumn(juce::Graphics& g) const;

    TransferCurve transferCurve;
    juce::Colour transferCurveAccent = defaultCurveAccent();
    TransferScale transferScale;
    Layout layout;
    std::array<BandTransferCurve, 3> bandCurves;
    bool bandCurvesActive = false;
    MeterValues meterValues;
    TransferFunction customTransferFunction;

    bool watermarkShown = false;
    juce::String watermarkTitle;
    juce::String watermarkValue;
    juce::Colour watermarkColour = defaultWatermarkColour();

    bool overlayVisible = false;

    std::array<float, kHistorySize> inputHistoryDb {};
    std::array<float, kHistorySize> outputHistoryDb {};
    std::array<float, kHistorySize> gainReductionHistoryDb {};
    int historyWriteIndex = 0;
    bool historyWrapped = false;
    HistoryPoint latestPoint;
    /// The newest points that all equal runStart, the newest one included (at most 241).
    int equalPointRun = 0;
    HistoryPoint runStart;

    /// Paint the plotting area with its marks' strip (see getPlotRepaintBounds) and the inner part
    /// of the meter column, each above the chart and below the overlay: where they lie the chart's
    /// picture is opaque, so their repaints paint nothing behind the chart.
    ParentAreaLayer plotLayer { [this](juce::Graphics& g) { paintPlot(g, true); } };
    ParentAreaLayer meterLayer { [this](juce::Graphics& g) { paint(g); } };
};

} // namespace tarvesh::ui_pro::controls
