// The layout of GainReductionIntelligenceControl, its profile editor and delete confirmation, and
// the mapping between gain reduction and the meter's x axis.
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "ui_pro/controls/PaddedContentBounds.h"
#include "ui_pro/intelligence/ProfileOverlayCard.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvesh::ui_pro
{
namespace
{

constexpr int kContentInset = 18;
constexpr int kHeaderLeft = 23;      ///< the header buttons line up with the title
constexpr int kHeaderInsets = 46;    ///< the title inset on both sides
constexpr int kHeaderTop = 9;
constexpr int kAutoButtonWidth = 58;
constexpr int kAutoButtonSpace = 68; ///< the AUTO button and its gap to the selector
constexpr int kSelectorWidth = 170;
constexpr int kMarkerWidth = 12;
constexpr int kReadoutHalfWidth = 56;
constexpr int kReadoutGap = 3;
constexpr int kReadoutBottomGap = 31;
constexpr int kReadoutPanelInset = 8;
constexpr int kGuidanceGap = 8;
constexpr int kOverlayInsetX = 10;
constexpr int kOverlayInsetY = 9;
constexpr int kFieldLabelWidth = 64;  ///< the "NAME" column
constexpr int kValueLabelWidth = 72;  ///< a value field's label column
constexpr int kUnitWidth = 22;        ///< the "dB" right of a value field
constexpr int kValueRowPitch = 28;
constexpr int kValueRowsGapAboveButtons = 4;
constexpr int kValueFieldHeight = 21;
constexpr int kOverlayButtonWidth = 116;
constexpr int kOverlayButtonGap = 12;

/// Hands out vertical steps from a height, each limited to what is left of it.
class VerticalSteps
{
public:
    explicit VerticalSteps(int available) : left(std::max(available, 0)) {}

    int take(int step)
    {
        const int taken = std::min(left, step);
        left -= taken;
        return taken;
    }

private:
    int left;
};

} // namespace

juce::Rectangle<int> GainReductionIntelligenceControl::contentBounds() const
{
    return controls::paddedContentBounds(getLocalBounds(), kContentInset);
}

juce::Rectangle<int> GainReductionIntelligenceControl::getMeterBounds() const
{
    const auto content = contentBounds();
    VerticalSteps steps(content.getHeight());
    int offset = 0;
    int height = 0;
    if (isMeterOnlyLayout())
    {
        offset = steps.take(8);
        height = 22;
    }
    else if (isFullLayout())
    {
        for (const int step : { 30, 14, 64, 16 })
            offset += steps.take(step);
        height = 28;
    }
    else
    {
        for (const int step : { 30, 10, 38, 12, 25 })
            offset += steps.take(step);
        height = 24;
    }
    return { content.getX() + 4, content.getY() + offset, std::max(content.getWidth() - 8, 0), height };
}

juce::Rectangle<int> GainReductionIntelligenceControl::statsBounds() const
{
    const auto content = contentBounds();
    VerticalSteps steps(content.getHeight());
    const int titleRow = steps.take(30);
    const int gap = steps.take(isFullLayout() ? 14 : 10);
    const int height = steps.take(isFullLayout() ? 64 : 38);
    return { content.getX(), content.getY() + titleRow + gap, content.getWidth(), height };
}

juce::Rectangle<int> GainReductionIntelligenceControl::getTargetMarkerBounds() const
{
    const auto meter = getMeterBounds();
    // targetDbToX stays on the meter, so the conversion cannot overflow.
    const int centreX = static_cast<int>(std::lround(targetDbToX(targetGainReductionDb)));
    return { centreX - kMarkerWidth / 2, meter.getY() - 8, kMarkerWidth, meter.getHeight() + 20 };
}

juce::Rectangle<int> GainReductionIntelligenceControl::getTargetReadoutBounds() const
{
    const auto marker = getTargetMarkerBounds();
    const int left = std::max(marker.getCentreX() - kReadoutHalfWidth, kReadoutPanelInset);
    const int right = std::min(marker.getCentreX() + kReadoutHalfWidth, getWidth() - kReadoutPanelInset);
    const int top = std::max(marker.getBottom() + kReadoutGap, kReadoutPanelInset);
    const int bottom = std::min(marker.getBottom() + kReadoutBottomGap, getHeight() - kReadoutPanelInset);
    if (right < left || bottom < top)
        return {};
    return { left, top, right - left, bottom - top };
}

int GainReductionIntelligenceControl::headerButtonHeight() const
{
    return std::max(std::min(std::max(getHeight() - 5, 0), 30) - 8, 0);
}

juce::Rectangle<int> GainReductionIntelligenceControl::getProfileSelectorBounds() const
{
    if (! config.showProfileSelector || isMeterOnlyLayout())
        return {};
    int available = std::max(getWidth() - kHeaderInsets, 0);
    if (config.showAutoThreshold)
        available -= std::min(available, kAutoButtonSpace);
    const int width = std::min(available, kSelectorWidth);
    return { kHeaderLeft + available - width, kHeaderTop, width, headerButtonHeight() };
}

juce::Rectangle<int> GainReductionIntelligenceControl::getAutoThresholdBounds() const
{
    if (! config.showAutoThreshold || isMeterOnlyLayout())
        return {};
    const int available = std::max(getWidth() - kHeaderInsets, 0);
    const int width = std::min(available, kAutoButtonWidth);
    return { kHeaderLeft + available - width, kHeaderTop, width, headerButtonHeight() };
}

juce::Rectangle<int> GainReductionIntelligenceControl::profileEditorOverlayBounds() const
{
    return { kOverlayInsetX, kOverlayInsetY, std::max(getWidth() - 2 * kOverlayInsetX, 0),
             std::max(getHeight() - 2 * kOverlayInsetY, 0) };
}

namespace
{

/// The row of both overlays' buttons: its top and height.
std::pair<int, int> overlayButtonRow(const ProfileOverlayCard& layout)
{
    const int buttonSpace = std::min(layout.innerHeight, 28);
    return { layout.card.getY() + 13 + layout.innerHeight - buttonSpace, std::max(buttonSpace - 2, 0) };
}

/// The right-hand button (SAVE, CREATE or DELETE).
juce::Rectangle<int> overlayActionButton(const ProfileOverlayCard& layout)
{
    const auto [top, height] = overlayButtonRow(layout);
    const int width = std::min(layout.innerWidth, kOverlayButtonWidth);
    const int right = layout.contentLeft() + layout.innerWidth;
    return { right - width, top, width, height };
}

/// CANCEL, left of the other button.
juce::Rectangle<int> overlayCancelButton(const ProfileOverlayCard& layout)
{
    const auto [top, height] = overlayButtonRow(layout);
    const int space = layout.innerWidth - std::min(layout.innerWidth, kOverlayButtonWidth + kOverlayButtonGap);
    const int width = std::min(space, kOverlayButtonWidth);
    const int right = layout.contentLeft() + space;
    return { right - width, top, width, height };
}

} // namespace

juce::Rectangle<int> GainReductionIntelligenceControl::profileEditorNameEditorBounds() const
{
    const auto layout = ProfileOverlayCard(profileEditorOverlayBounds());
    const int labelWidth = std::min(layout.innerWidth, kFieldLabelWidth);
    const int top = std::min(layout.innerHeight, 37);
    return { layout.contentLeft() + labelWidth, layout.card.getY() + 13 + top, layout.innerWidth - labelWidth,
             std::max(std::min(layout.innerHeight - top, 24) - 2, 0) };
}

juce::Rectangle<int> GainReductionIntelligenceControl::profileEditorNumericEditorBounds(int fieldIndex) const
{
    const auto layout = ProfileOverlayCard(profileEditorOverlayBounds());
    const int index = std::clamp(fieldIndex, 0, kProfileValueFieldCount - 1);
    const int column = layout.valueColumnWidth();
    const int label = std::min(column, kValueLabelWidth);
    const int unit = std::min(column - label, kUnitWidth);
    const int x = layout.contentLeft() + label + (index % 2 == 1 ? column + 12 : 0);
    const int firstRow = layout.card.getY() + 13 + std::min(layout.innerHeight, 67);
    // Below about 218 px of panel height the rows at their full pitch would run into the
    // buttons (at the natural 210 the last one covered SAVE); they close up instead, down to
    // touching each other.
    const int roomForPitch = overlayButtonRow(layout).first - kValueRowsGapAboveButtons - kValueFieldHeight - firstRow;
    const int pitch = std::clamp(roomForPitch / 2, kValueFieldHeight, kValueRowPitch);
    return { x, firstRow + pitch * (index / 2), column - label - unit, kValueFieldHeight };
}

juce::Rectangle<int> GainReductionIntelligenceControl::profileEditorSaveBounds() const
{
    return overlayActionButton(ProfileOverlayCard(profileEditorOverlayBounds()));
}

juce::Rectangle<int> GainReductionIntelligenceControl::profileEditorCancelBounds() const
{
    return overlayCancelButton(ProfileOverlayCard(profileEditorOverlayBounds()));
}

juce::Rectangle<int> GainReductionIntelligenceControl::profileDeleteConfirmBounds() const
{
    return profileEditorSaveBounds();
}

juce::Rectangle<int> GainReductionIntelligenceControl::profileDeleteCancelBounds() const
{
    return profileEditorCancelBounds();
}

juce::Rectangle<int> GainReductionIntelligenceControl::guidanceBounds() const
{
    auto area = contentBounds();
    // The readout's own bottom, also when the readout is clipped away horizontally.
    const int readoutBottom =
        std::min(getTargetMarkerBounds().getBottom() + kReadoutBottomGap, getHeight() - kReadoutPanelInset);
    const int shift = std::clamp(readoutBottom + kGuidanceGap - area.getY(), 0, area.getHeight());
    area.removeFromTop(shift);
    return area;
}

float GainReductionIntelligenceControl::clampDisplayDb(float db) const
{
    const float clamped = isFinite(db) ? std::clamp(db, config.displayMinDb, config.displayMaxDb) : config.displayMinDb;
    return clamped + 0.0f; // + 0 turns -0 into 0, which would print as "-0.0"
}

float GainReductionIntelligenceControl::xToTargetDb(float x) const
{
    const auto meter = getMeterBounds().toFloat();
    if (meter.getWidth() <= 0.0f)
        return config.displayMinDb;
    float t = (x - meter.getX()) / meter.getWidth();
    t = t > 0.0f ? std::min(t, 1.0f) : 0.0f; // NaN counts as the left end
    return roundToTenthDb(config.displayMinDb + (config.displayMaxDb - config.displayMinDb) * t);
}

float GainReductionIntelligenceControl::targetDbToX(float db) const
{
    const auto meter = getMeterBounds().toFloat();
    if (meter.getWidth() <= 0.0f || config.displayMinDb >= config.displayMaxDb)
        return meter.getX();
    const float t = (clampDisplayDb(db) - config.displayMinDb) / (config.displayMaxDb - config.displayMinDb);
    return meter.getX() + meter.getWidth() * std::clamp(t, 0.0f, 1.0f);
}

bool GainReductionIntelligenceControl::canEditTarget() const
{
    return config.allowTargetEdit && ! readOnly;
}

float GainReductionIntelligenceControl::roundToTenthDb(float db) noexcept
{
    // Rounding the float itself (no integer conversion) keeps huge values from overflowing; a
    // value whose tenfold is no longer finite has no tenths left to round anyway.
    const float tenths = db * 10.0f;
    if (! isFinite(tenths))
        return db;
    return std::round(tenths) / 10.0f + 0.0f; // + 0 turns -0 into 0, which prints without a sign
}

float GainReductionIntelligenceControl::stepAndClampTargetDb(double db) const
{
    if (std::isnan(db))
        return config.displayMinDb;
    // Anything more than 1 dB outside the range lands on the same end after rounding, so the
    // value is first brought near the range, where it converts to a float without overflow.
    const double nearRange = std::clamp(db, static_cast<double>(config.displayMinDb) - 1.0,
                                        static_cast<double>(config.displayMaxDb) + 1.0);
    return clampDisplayDb(roundToTenthDb(static_cast<float>(nearRange)));
}

std::vector<double> GainReductionIntelligenceControl::meterScaleValues(float minDb, float maxDb)
{
    if (! isFinite(minDb) || ! isFinite(maxDb) || ! (minDb < maxDb))
        return {};

    // Whole steps counted from the minimum: adding 2 again and again to a large float would
    // stop changing it and never end.
    const double first = minDb;
    const double steps = std::floor((static_cast<double>(maxDb) + 0.01 - first) / 2.0) + 1.0;
    const double stride = steps > kMaxScaleLabels ? std::ceil(steps / kMaxScaleLabels) : 1.0;

    std::vector<double> values;
    for (double k = 0.0; k < steps && values.size() < static_cast<size_t>(kMaxScaleLabels); k += stride)
        values.push_back(first + 2.0 * k);
    return values;
}

} // namespace tarvesh::ui_pro
