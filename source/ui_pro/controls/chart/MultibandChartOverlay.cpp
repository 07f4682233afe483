/*
 * Lays the multiband controls over the chart: two crossover handles with their frequency tags,
 * per-band mute, solo, "HR" and clip buttons, and draggable mix markers. A handle drag or a tag
 * drag goes through applyCrossoverStep, which stores the frequency, re-derives both partner
 * clamps, moves the tag and the children, and then reports the new crossover. The setters the
 * owner calls store state, repaint and update buttons without firing callbacks; button clicks,
 * clip-menu picks, band clicks and mix-marker drags change state and then fire the matching
 * callback. The per-band setters ignore a band value outside 0..2.
 */
#include "ui_pro/controls/chart/MultibandChartOverlay.h"

#include "ui_pro/controls/chart/MultibandOverlayLook.h"
#include "ui_pro/controls/RepaintOnChange.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr float kOverlayLowestHz = 20.0f;
constexpr float kOverlayHighestHz = 20000.0f;
// Example: with the mid/high crossover at 2000 Hz, the low/mid one may rise no higher than 2000 /
// √2 = 1414.2 Hz, half an octave below.
constexpr float kCrossoverSpacing = 1.4142135f; // √2: the closest two crossovers may come

enum ClipMenuItem : int
{
    // Item IDs start at 1 because a JUCE popup menu reports 0 when dismissed without a pick, which
    // handleClipMenuResult ignores.
    kClipMenuClean = 1,
    kClipMenuSoft = 2,
    kClipMenuHard = 3,
};

} // namespace

MultibandChartOverlay::MultibandChartOverlay()
{
    setPaintingIsUnclipped(true);

    for (auto& handle : handles)
        addAndMakeVisible(handle);
    // setRole moves a handle to its role default, so the frequencies are set after it: both
    // crossovers start at the axis ends, where their tags read "Create band".
    handles[0].setRole(DraggableCrossoverHandle::Role::LowMid);
    handles[1].setRole(DraggableCrossoverHandle::Role::MidHigh);
    handles[0].setFrequencyHz(kOverlayLowestHz);
    handles[1].setFrequencyHz(kOverlayHighestHz);

    for (int i = 0; i < 2; ++i)
    {
        auto& handle = handles[static_cast<std::size_t>(i)];
        auto& tag = tags[static_cast<std::size_t>(i)];
        tag.setPaintingIsUnclipped(true);
        tag.setFrequencyHz(handle.getFrequencyHz());
        addAndMakeVisible(tag);

        handle.onDragStarted = [this]
        {
            if (onCrossoverDragStarted)
                onCrossoverDragStarted();
        };
        handle.onDragEnded = [this]
        {
            if (onCrossoverDragEnded)
                onCrossoverDragEnded();
        };
        // The handle has already clamped hz, so the step stores it unchanged.
        handle.onFrequencyChanged = [this, i](float hz) { applyCrossoverStep(i, hz); };
        // A tag press is a press on its handle's grip.
        tag.onDragStart = [&handle]
        {
            if (handle.onDragStarted)
                handle.onDragStarted();
        };
        tag.onDragEnd = [&handle]
        {
            if (handle.onDragEnded)
                handle.onDragEnded();
        };
        tag.onDragToX = [this, i](int x) { handleTagDrag(i, x); };
    }

    // Band buttons are added without being made visible.
    for (std::size_t i = 0; i < 3; ++i)
    {
        const auto band = static_cast<Band>(i);
        muteButtons[i].setText("M");
        soloButtons[i].setText("S");
        hrListenButtons[i].setText("HR");
        muteButtons[i].setAccentColour(bandAccents[i]);
        soloButtons[i].setAccentColour(bandAccents[i]);
        clipButtons[i].setAccentColour(bandAccents[i]);
        // The "HR" buttons keep the default accent; setBandAccents recolours only the mute, solo
        // and clip buttons.
        hrListenButtons[i].setAccentColour(multibandLook::kDefaultAccent);
        muteButtons[i].onClick = [this, band] { handleToggleClicked(band, false); };
        soloButtons[i].onClick = [this, band] { handleToggleClicked(band, true); };
        hrListenButtons[i].onClick = [this, band] { handleHrListenClicked(band); };
        clipButtons[i].onClick = [this, band] { showClipMenu(band); };
        addChildComponent(muteButtons[i]);
        addChildComponent(soloButtons[i]);
        addChildComponent(hrListenButtons[i]);
        addChildComponent(clipButtons[i]);
    }

    resized();
}

MultibandChartOverlay::~MultibandChartOverlay() = default;

bool MultibandChartOverlay::isBandIndex(Band band)
{
    // Any value cast to Band outside 0..2 fails here, so setters ignore it and getters return
    // their defaults.
    const auto index = static_cast<int>(band);
    return index >= 0 && index <= 2;
}

std::size_t MultibandChartOverlay::indexOf(Band band)
{
    return static_cast<std::size_t>(band);
}

void MultibandChartOverlay::pushPartnerClamps()
{
    // The low/mid limit first, then the mid/high limit from where the low/mid crossover ended up:
    // moving both crossovers towards each other makes the low/mid one yield.
    handles[0].setClampRange(kOverlayLowestHz, handles[1].getFrequencyHz() / kCrossoverSpacing);
    // Example: crossovers at 1000 and 1200 Hz; the low/mid clamp becomes 20..848.53, pulling it
    // down to 848.53, and the mid/high clamp then starts at 848.53 x √2 = 1200, so that crossover
    // stays.
    handles[1].setClampRange(handles[0].getFrequencyHz() * kCrossoverSpacing, kOverlayHighestHz);
}

void MultibandChartOverlay::setCrossoverHz(float lowMidHz, float midHighHz)
{
    // Frequencies are captured before the writes and compared after the clamps, so a value the
    // clamp rejects counts as no move.
    const float lowMidBefore = handles[0].getFrequencyHz();
    const float midHighBefore = handles[1].getFrequencyHz();
    handles[0].setFrequencyHz(lowMidHz);
    handles[1].setFrequencyHz(midHighHz);
    pushPartnerClamps();
    // The owner pushes the crossovers on every refresh: where none moved, nothing else did.
    if (handles[0].getFrequencyHz() == lowMidBefore && handles[1].getFrequencyHz() == midHighBefore)
        return;
    // Both tags follow the handles' stored, clamped values, not the requested ones.
    for (std::size_t i = 0; i < 2; ++i)
        tags[i].setFrequencyHz(handles[i].getFrequencyHz());
    repositionChildren();
    repaint();
}

void MultibandChartOverlay::setBandMixPercent(Band band, float percent)
{
    if (! isBandIndex(band) || ! std::isfinite(percent))
        return;
    // Example: 130 stores 100; a value equal to the stored one does not repaint.
    const float limited = std::clamp(percent, 0.0f, 100.0f);
    auto& stored = mixPercent[indexOf(band)];
    if (limited == stored)
        return;
    stored = limited;
    repaint();
}

void MultibandChartOverlay::setBandMixEnabled(bool shouldBeEnabled)
{
    if (shouldBeEnabled == mixMarkersEnabled)
        return;
    mixMarkersEnabled = shouldBeEnabled;
    // Turning markers off also ends a mix drag in progress, so later mouseDrag events stop
    // changing the mix.
    if (! mixMarkersEnabled)
        draggedMixMarker = -1;
    repaint();
}

void MultibandChartOverlay::setActiveBand(Band band)
{
    if (band == activeBand)
        return;
    activeBand = band;
    repaint();
}

void MultibandChartOverlay::setActiveBandHighlightVisible(bool shouldBeVisible)
{
    if (shouldBeVisible == activeBandHighlightVisible)
        return;
    activeBandHighlightVisible = shouldBeVisible;
    repaint();
}

void MultibandChartOverlay::setBandAccents(juce::Colour low, juce::Colour mid, juce::Colour high)
{
    // The buttons are recoloured only when this call changed the stored accents.
    if (! assignAndRepaintIfChanged(*this, bandAccents, std::array<juce::Colour, 3> { low, mid, high }))
        return;
    for (std::size_t i = 0; i < 3; ++i)
    {
        muteButtons[i].setAccentColour(bandAccents[i]);
        soloButtons[i].setAccentColour(bandAccents[i]);
        clipButtons[i].setAccentColour(bandAccents[i]);
    }
}

void MultibandChartOverlay::setBandMuted(Band band, bool shouldBeMuted)
{
    if (isBandIndex(band) && assignAndRepaintIfChanged(*this, muted[indexOf(band)], shouldBeMuted))
        muteButtons[indexOf(band)].setOn(shouldBeMuted);
}

void MultibandChartOverlay::setBandSoloed(Band band, bool shouldBeSoloed)
{
    if (isBandIndex(band) && assignAndRepaintIfChanged(*this, soloed[indexOf(band)], shouldBeSoloed))
        soloButtons[indexOf(band)].setOn(shouldBeSoloed);
}

void MultibandChartOverlay::setBandHrListen(Band band, bool shouldListen)
{
    if (! isBandIndex(band) || hrListen[indexOf(band)] == shouldListen)
        return;
    // Only the button state changes; the overlay itself is not repainted here.
    hrListen[indexOf(band)] = shouldListen;
    hrListenButtons[indexOf(band)].setOn(shouldListen);
}

void MultibandChartOverlay::setHrListen(bool shouldListen)
{
    // Sets all three bands; no callback fires.
    for (auto band : { Band::Low, Band::Mid, Band::High })
        setBandHrListen(band, shouldListen);
}

void MultibandChartOverlay::setHrListenVisible(bool shouldBeVisible)
{
    if (shouldBeVisible == hrListenVisible)
        return;
    hrListenVisible = shouldBeVisible;
    repositionHrListen();
    // A clip button sits left of its band's "HR" when that is shown, else where "HR" would be:
    // it must move too, or the "HR" button would cover it.
    repositionBandClips();
}

void MultibandChartOverlay::setBandClipMode(Band band, ClipMode mode)
{
    if (isBandIndex(band))
        storeBandClipMode(band, mode);
}

void MultibandChartOverlay::storeBandClipMode(Band band, ClipMode mode)
{
    const auto sanitized = sanitizedClipMode(mode);
    // The button takes the sanitized mode, and only when the stored mode changed.
    if (assignAndRepaintIfChanged(*this, clipModes[indexOf(band)], sanitized))
        clipButtons[indexOf(band)].setClipMode(sanitized);
}

void MultibandChartOverlay::setClipEnabled(bool shouldBeEnabled)
{
    if (shouldBeEnabled == clipEnabled)
        return;
    clipEnabled = shouldBeEnabled;
    repositionBandClips();
}

void MultibandChartOverlay::setSingleBandMuteSoloVisible(bool shouldBeVisible)
{
    if (shouldBeVisible == singleBandMuteSoloVisible)
        return;
    singleBandMuteSoloVisible = shouldBeVisible;
    // This flag changes the layout of toggles, clip buttons and "HR" buttons, so all three are
    // placed again.
    repositionBandToggles();
    repositionBandClips();
    repositionHrListen();
}

float MultibandChartOverlay::getBandMixPercent(Band band) const
{
    return isBandIndex(band) ? mixPercent[indexOf(band)] : 0.0f;
}

juce::Colour MultibandChartOverlay::getBandAccent(Band band) const
{
    return isBandIndex(band) ? bandAccents[indexOf(band)] : multibandLook::kDefaultAccent;
}

bool MultibandChartOverlay::isBandMuted(Band band) const
{
    return isBandIndex(band) && muted[indexOf(band)];
}

bool MultibandChartOverlay::isBandSoloed(Band band) const
{
    return isBandIndex(band) && soloed[indexOf(band)];
}

bool MultibandChartOverlay::isBandHrListen(Band band) const
{
    return isBandIndex(band) && hrListen[indexOf(band)];
}

bool MultibandChartOverlay::isHrListen() const
{
    return std::any_of(hrListen.begin(), hrListen.end(), [](bool listening) { return listening; });
}

MultibandChartOverlay::ClipMode MultibandChartOverlay::getBandClipMode(Band band) const
{
    return isBandIndex(band) ? clipModes[indexOf(band)] : ClipMode::Clean;
}

bool MultibandChartOverlay::isBandEffectivelySilenced(Band band) const
{
    if (! isBandIndex(band) || ! isBandPresent(band))
        return false;
    // Solo overrides mute among present bands: with Low soloed and Mid muted, Mid is silenced and
    // Low is not, even if Low is also muted; with no present band soloed, only muted bands are
    // silenced.
    bool anyPresentSoloed = false;
    for (auto other : { Band::Low, Band::Mid, Band::High })
        anyPresentSoloed = anyPresentSoloed || (isBandPresent(other) && soloed[indexOf(other)]);
    return anyPresentSoloed ? ! soloed[indexOf(band)] : muted[indexOf(band)];
}

const HitForwardingHandle& MultibandChartOverlay::getCrossoverHandle(int index) const
{
    // Index 0 or below gives the low/mid handle, anything else the mid/high one.
    return handles[index <= 0 ? 0u : 1u];
}

const FrequencyTag& MultibandChartOverlay::getFrequencyTag(int index) const
{
    return tags[index <= 0 ? 0u : 1u];
}

const BandToggleButton& MultibandChartOverlay::getMuteButton(Band band) const
{
    // The band is clamped to 0..2, so an out-of-range value still returns a button: a value of 5
    // gives the High band's.
    return muteButtons[static_cast<std::size_t>(std::clamp(static_cast<int>(band), 0, 2))];
}

const BandToggleButton& MultibandChartOverlay::getSoloButton(Band band) const
{
    return soloButtons[static_cast<std::size_t>(std::clamp(static_cast<int>(band), 0, 2))];
}

const BandToggleButton& MultibandChartOverlay::getHrListenButton(Band band) const
{
    return hrListenButtons[static_cast<std::size_t>(std::clamp(static_cast<int>(band), 0, 2))];
}

const BandClipButton& MultibandChartOverlay::getClipButton(Band band) const
{
    return clipButtons[static_cast<std::size_t>(std::clamp(static_cast<int>(band), 0, 2))];
}

void MultibandChartOverlay::applyCrossoverStep(int handleIndex, float hz)
{
    // handleIndex is 0 or 1 here, coming from the handle and tag callbacks; partner clamps are
    // pushed after storing, so the other handle's limit follows the new value before anything is
    // laid out.
    const auto i = static_cast<std::size_t>(handleIndex);
    handles[i].setFrequencyHz(hz);
    pushPartnerClamps();
    tags[i].setFrequencyHz(hz);
    repositionChildren();
    repaint();

    // Index 0 reports the low/mid crossover and 1 the mid/high one; hz is reported as passed in.
    const auto& report = handleIndex == 0 ? onLowMidHzChanged : onMidHighHzChanged;
    if (report)
        report(hz);
}

void MultibandChartOverlay::handleTagDrag(int tagIndex, int x)
{
    // The tag's x is divided by the full width and mapped on the fixed 20..20000 Hz axis: at width
    // 400, x = 200 gives 0.5 and 632.46 Hz, which the handle then clamps to its partner limits.
    const float position = std::clamp(static_cast<float>(x) / static_cast<float>(std::max(1, getWidth())), 0.0f, 1.0f);
    const auto& handle = handles[static_cast<std::size_t>(tagIndex)];
    const float hz = handle.clampHz(DraggableCrossoverHandle::normalisedXToHz(position, kOverlayLowestHz, kOverlayHighestHz));
    // Every drag event of a tag reports, also when the crossover is pinned at its limit.
    applyCrossoverStep(tagIndex, hz);
}

void MultibandChartOverlay::handleToggleClicked(Band band, bool solo)
{
    if (! isBandIndex(band))
        return;
    // The click flips the local state; the new state goes to the button, then to the callback.
    auto& state = solo ? soloed[indexOf(band)] : muted[indexOf(band)];
    state = ! state;
    (solo ? soloButtons : muteButtons)[indexOf(band)].setOn(state);
    repaint();

    const auto& report = solo ? onBandSoloedChanged : onBandMutedChanged;
    if (report)
        report(band, state);
}

void MultibandChartOverlay::handleHrListenClicked(Band band)
{
    if (! isBandIndex(band))
        return;
    const bool listening = ! hrListen[indexOf(band)];
    hrListen[indexOf(band)] = listening;
    hrListenButtons[indexOf(band)].setOn(listening);
    repaint();

    // Reports the band's new state first, then whether any band still listens.
    if (onBandHrListenChanged)
        onBandHrListenChanged(band, listening);
    if (onHrListenChanged)
        onHrListenChanged(isHrListen());
}

juce::PopupMenu MultibandChartOverlay::buildClipMenu(Band band)
{
    const auto current = getBandClipMode(band);
    juce::PopupMenu menu;
    menu.setLookAndFeel(&popupLookAndFeel);
    menu.addItem(kClipMenuClean, "Clean", true, current == ClipMode::Clean);
    menu.addItem(kClipMenuSoft, "Soft", true, current == ClipMode::Soft);
    menu.addItem(kClipMenuHard, "Hard", true, current == ClipMode::Hard);
    return menu;
}

void MultibandChartOverlay::showClipMenu(Band band)
{
    if (! isBandIndex(band))
        return;

    // withDeletionCheck lets the menu close if the overlay is deleted while it is open.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(&clipButtons[indexOf(band)])
                             .withDeletionCheck(*this);
    // The pick may arrive after the overlay is gone: it is applied only while it exists.
    buildClipMenu(band).showMenuAsync(options,
                                      [safeThis = juce::Component::SafePointer<MultibandChartOverlay>(this),
                                       band](int result)
                                      {
                                          if (safeThis != nullptr)
                                              safeThis->handleClipMenuResult(band, result);
                                      });
}

void MultibandChartOverlay::handleClipMenuResult(Band band, int result)
{
    // 0 is a dismissal and leaves the mode as it is; any ID other than Soft and Hard maps to
    // Clean.
    if (result == 0)
        return;
    const auto mode = result == kClipMenuSoft   ? ClipMode::Soft
                      : result == kClipMenuHard ? ClipMode::Hard
                                                : ClipMode::Clean;
    commitBandClipMode(band, mode);
}

void MultibandChartOverlay::commitBandClipMode(Band band, ClipMode mode)
{
    if (! isBandIndex(band))
        return;
    storeBandClipMode(band, mode);
    // The callback fires for every pick, also one that repeats the current mode, and carries the
    // stored, sanitized value.
    if (onBandClipModeChanged)
        onBandClipModeChanged(band, clipModes[indexOf(band)]);
}

int MultibandChartOverlay::mixMarkerAt(juce::Point<float> position) const
{
    // Markers are tried in band order, so where bounds overlap the lower band wins.
    for (int i = 0; i < 3; ++i)
        if (isMixMarkerShown(i) && bandMarkerBounds(i).contains(position))
            return i;
    return -1;
}

void MultibandChartOverlay::mouseDown(const juce::MouseEvent& e)
{
    // A press on a mix marker starts a marker drag and selects no band.
    if (const int marker = mixMarkerAt(e.position); marker >= 0)
    {
        draggedMixMarker = marker;
        return;
    }
    if (! getLocalBounds().toFloat().contains(e.position))
        return;

    const float x = e.position.x;
    // A press left of the low/mid column selects Low, right of the mid/high column High, and on or
    // between them Mid.
    const auto band = x < static_cast<float>(handles[0].getHandleX())   ? Band::Low
                      : x > static_cast<float>(handles[1].getHandleX()) ? Band::High
                                                                        : Band::Mid;
    if (band != activeBand)
    {
        activeBand = band;
        repaint();
    }
    // onBandClicked fires on every press, also when the band was already active.
    if (onBandClicked)
        onBandClicked(band);
}

void MultibandChartOverlay::mouseDrag(const juce::MouseEvent& e)
{
    if (draggedMixMarker < 0 || ! mixMarkersEnabled)
        return;

    // The line follows the pointer: 100 % on the top plotting row, 0 % on the bottom one.
    const float span = static_cast<float>(std::max(1, getHeight() - 2 * kPlotMargin));
    // span is the plotting height between the margins: y at kPlotMargin gives 100 %, y half a span
    // lower gives 50 %, and rows outside are clamped.
    const float percent =
        std::clamp((span - (e.position.y - static_cast<float>(kPlotMargin))) * 100.0f / span, 0.0f, 100.0f);
    const auto band = static_cast<Band>(draggedMixMarker);
    auto& stored = mixPercent[indexOf(band)];
    // Repaints on every drag event but reports only a changed percentage.
    repaint();
    if (percent != stored)
    {
        stored = percent;
        if (onBandMixPercentChanged)
            onBandMixPercentChanged(band, percent);
    }
}

void MultibandChartOverlay::mouseUp(const juce::MouseEvent&)
{
    draggedMixMarker = -1;
}

bool MultibandChartOverlay::hitTest(int x, int y)
{
    // Rows from kPlotMargin through height - kPlotMargin - 1 take the mouse; in the margins only a
    // mix marker does, so other clicks there pass through.
    if (y > kPlotMargin - 1 && y < getHeight() - kPlotMargin)
        return true;
    return mixMarkerAt({ static_cast<float>(x), static_cast<float>(y) }) >= 0;
}

juce::MouseCursor MultibandChartOverlay::getMouseCursor()
{
    if (mixMarkerAt(getMouseXYRelative().toFloat()) >= 0)
        return juce::MouseCursor::UpDownResizeCursor;
    return juce::MouseCursor::NormalCursor;
}

juce::String MultibandChartOverlay::mixMarkerText(float percent)
{
    // A non-finite value shows 0; the value is clamped and rounded half away from zero, so 49.5
    // gives "Mix: 50%".
    const double shown = std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) : 0.0f;
    return "Mix: " + juce::String(std::llround(shown)) + "%";
}

} // namespace tarvesh::ui_pro::controls
