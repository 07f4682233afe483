#pragma once

#include "ui_pro/chrome/PopupMenuLookAndFeel.h"
#include "ui_pro/controls/chart/BandClipButton.h"
#include "ui_pro/controls/chart/BandToggleButton.h"
#include "ui_pro/controls/chart/FrequencyTag.h"
#include "ui_pro/controls/chart/HitForwardingHandle.h"
#include "ui_pro/controls/chart/MultibandClipMode.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace tarvesh::ui_pro::controls
{

/// The transparent layer over a transfer-curve chart's plotting area that shows and edits the
/// three-band split of one lane: two crossover handles with frequency tags, a draggable mix
/// marker per band, a tint over the active band's column and per-band mute ("M"), solo ("S"),
/// listen ("HR") and clip-mode buttons. It holds no audio state: the owner pushes values through
/// setters, which never fire callbacks; user gestures report through the on... members.
///
/// The overlay is laid over the plotting area grown 9 px upwards and 18 px taller, so its rows
/// 9..H-10 cover the plotting area and the rows above and below stay free for the markers.
/// Message thread.
class MultibandChartOverlay : public juce::Component
{
public:
    /// The band every band operation names.
    enum class Band : std::int32_t
    {
        Low = 0,
        Mid = 1,
        High = 2,
    };

    using ClipMode = MultibandClipMode;
    using HitForwardingHandle = controls::HitForwardingHandle;
    using FrequencyTag = controls::FrequencyTag;
    using BandToggleButton = controls::BandToggleButton;
    using BandClipButton = controls::BandClipButton;

    /// The free rows above and below the plotting area, in pixels.
    static constexpr int kPlotMargin = 9;

    /// The crossovers at 20 Hz and 20000 Hz (one band), mixes 100 %, grey outer and orange mid
    /// accents, the mid band active, markers, highlight and clip buttons on, listen buttons off.
    MultibandChartOverlay();
    ~MultibandChartOverlay() override;

    MultibandChartOverlay(const MultibandChartOverlay&) = delete;
    MultibandChartOverlay& operator=(const MultibandChartOverlay&) = delete;

    // Setters: none fires a callback.

    /// Moves the low/mid, then the mid/high crossover (each within its partner's limit), then
    /// renews the limits, which keep the two at least a factor √2 apart inside 20..20000 Hz.
    /// A non-finite frequency keeps that crossover where it is. Re-places the children and
    /// repaints only when a crossover moved.
    void setCrossoverHz(float lowMidHz, float midHighHz);
    /// The band's mix limited to 0..100 %; repaints when it changed. Non-finite values and bands
    /// outside 0..2 are ignored.
    void setBandMixPercent(Band band, float percent);
    /// Shows or hides the mix markers; hiding ends a marker drag. Repaints on change.
    void setBandMixEnabled(bool shouldBeEnabled);
    /// The band whose column is tinted (any value is kept; one outside 0..2 tints nothing).
    void setActiveBand(Band band);
    /// Shows or hides the active band's tint; repaints on change.
    void setActiveBandHighlightVisible(bool shouldBeVisible);
    /// The three band accents; the band's "M", "S" and clip buttons take them. Repaints when one
    /// changed.
    void setBandAccents(juce::Colour low, juce::Colour mid, juce::Colour high);
    /// Stores and shows the band's mute state; ignored outside 0..2. Repaints when it changed.
    void setBandMuted(Band band, bool shouldBeMuted);
    /// Stores and shows the band's solo state; ignored outside 0..2. Repaints when it changed.
    void setBandSoloed(Band band, bool shouldBeSoloed);
    /// Stores and shows the band's listen state; ignored outside 0..2 or when unchanged.
    void setBandHrListen(Band band, bool shouldListen);
    /// Sets the listen state of all three bands.
    void setHrListen(bool shouldListen);
    /// Shows or hides the listen buttons (where they fit) and moves the clip buttons beside them.
    void setHrListenVisible(bool shouldBeVisible);
    /// Stores and shows the band's clip mode (Clean for an unknown mode); ignored outside 0..2.
    /// Repaints when it changed.
    void setBandClipMode(Band band, ClipMode mode);
    /// Shows or hides the clip buttons (where they fit).
    void setClipEnabled(bool shouldBeEnabled);
    /// Allows "M"/"S" (and moves clip and "HR") when only one band is present.
    void setSingleBandMuteSoloVisible(bool shouldBeVisible);

    // Queries.

    float getLowMidHz() const { return handles[0].getFrequencyHz(); }
    float getMidHighHz() const { return handles[1].getFrequencyHz(); }
    /// The stored mix in percent; 0 outside 0..2.
    float getBandMixPercent(Band band) const;
    /// The stored accent; 0xfff67f2d outside 0..2.
    juce::Colour getBandAccent(Band band) const;
    Band getActiveBand() const { return activeBand; }
    bool isActiveBandHighlightVisible() const { return activeBandHighlightVisible; }
    bool isBandMixEnabled() const { return mixMarkersEnabled; }
    bool isClipEnabled() const { return clipEnabled; }
    bool isHrListenVisible() const { return hrListenVisible; }
    bool isSingleBandMuteSoloVisible() const { return singleBandMuteSoloVisible; }
    /// False outside 0..2.
    bool isBandMuted(Band band) const;
    /// False outside 0..2.
    bool isBandSoloed(Band band) const;
    /// False outside 0..2.
    bool isBandHrListen(Band band) const;
    /// True when any band listens.
    bool isHrListen() const;
    /// Clean outside 0..2.
    ClipMode getBandClipMode(Band band) const;
    /// The band under a mix-marker drag, or -1.
    int getDraggedMixMarker() const { return draggedMixMarker; }
    /// False outside 0..2 and for an absent band; with any present band soloed, true for the
    /// bands not soloed; otherwise the band's mute state.
    bool isBandEffectivelySilenced(Band band) const;

    // Geometry, in the overlay's pixels (W x H).

    /// The band's columns: low 0..x1, mid x1..x2, high x2..W from the handles' lines; (0, 0)
    /// outside 0..2.
    juce::Range<int> getBandPixelRange(Band band) const;
    /// A band is present when its column is wider than 3 px.
    bool isBandPresent(Band band) const;
    /// How many of the three bands are present.
    int getPresentBandCount() const;
    /// Whether the band shows its "M"/"S" buttons (false outside 0..2).
    bool isBandToggleVisible(Band band, bool solo) const;
    /// Where the band's "M" (or, with solo, "S") button lies; empty outside 0..2.
    juce::Rectangle<int> getBandToggleBounds(Band band, bool solo) const;
    /// Whether the band shows its "HR" button (false outside 0..2).
    bool isBandHrListenVisible(Band band) const;
    /// Where the band's "HR" button lies; empty outside 0..2.
    juce::Rectangle<int> getBandHrListenBounds(Band band) const;
    /// Whether the band shows its clip button (false outside 0..2).
    bool isBandClipVisible(Band band) const;
    /// Where the band's clip button lies; empty outside 0..2.
    juce::Rectangle<int> getBandClipBounds(Band band) const;
    /// The 64 x 18 mix marker of the band (an index outside 0..2 counts as the nearest band),
    /// centred on its mix line and kept inside its column and the plotting rows.
    juce::Rectangle<float> bandMarkerBounds(int bandIndex) const;
    /// True when mix markers are on and the band's column is at least 4 px wide: only then is
    /// its marker drawn, and only then does it take presses.
    bool isMixMarkerShown(int bandIndex) const;
    /// The marker's label for a mix: "Mix: N%", N whole with halves away from zero. Any thread.
    static juce::String mixMarkerText(float percent);

    // The children, read-only (index 0 is low/mid, 1 mid/high).

    const HitForwardingHandle& getCrossoverHandle(int index) const;
    const FrequencyTag& getFrequencyTag(int index) const;
    const BandToggleButton& getMuteButton(Band band) const;
    const BandToggleButton& getSoloButton(Band band) const;
    const BandToggleButton& getHrListenButton(Band band) const;
    const BandClipButton& getClipButton(Band band) const;

    // The clip menu.

    /// Opens the band's clip menu at its clip button; the pick arrives later through
    /// handleClipMenuResult, and only while the overlay exists. Ignored outside 0..2.
    void showClipMenu(Band band);
    /// The clip menu of the band: 1 "Clean", 2 "Soft", 3 "Hard", the current mode ticked, in the
    /// overlay's popup look.
    juce::PopupMenu buildClipMenu(Band band);
    /// A menu result: 0 (dismissed) does nothing, 2 picks Soft, 3 Hard, anything else Clean.
    void handleClipMenuResult(Band band, int result);
    /// Stores and shows the mode (repainting when it changed) and fires onBandClipModeChanged, also
    /// for the mode already shown. Ignored outside 0..2.
    void commitBandClipMode(Band band, ClipMode mode);

    // Component.

    /// A press on a shown mix marker starts dragging it; any other press selects the band under
    /// it and fires onBandClicked.
    void mouseDown(const juce::MouseEvent& e) override;
    /// Moves the dragged marker's mix with the pointer.
    void mouseDrag(const juce::MouseEvent& e) override;
    /// Ends a marker drag.
    void mouseUp(const juce::MouseEvent& e) override;
    /// The plotting rows and the shown markers take presses; the free rows above and below let
    /// them through.
    bool hitTest(int x, int y) override;
    /// Up-down resize over a shown mix marker.
    juce::MouseCursor getMouseCursor() override;
    /// Active-band tint and the mix lines and markers; the children draw themselves over it.
    void paint(juce::Graphics& g) override;
    /// Lays the handles over the plotting rows and re-places tags and buttons.
    void resized() override;

    // Callbacks, fired by user gestures only.

    std::function<void(Band, ClipMode)> onBandClipModeChanged;
    std::function<void(Band, bool)> onBandMutedChanged;
    std::function<void(Band, bool)> onBandSoloedChanged;
    std::function<void(Band, bool)> onBandHrListenChanged;
    std::function<void(bool)> onHrListenChanged;           ///< any band listening
    std::function<void(float)> onLowMidHzChanged;          ///< every drag step of its handle or tag
    std::function<void(float)> onMidHighHzChanged;         ///< every drag step of its handle or tag
    std::function<void(Band, float)> onBandMixPercentChanged;
    std::function<void(Band)> onBandClicked;
    std::function<void()> onCrossoverDragStarted;
    std::function<void()> onCrossoverDragEnded;

private:
    /// Stores and shows a band's mode (sanitised); repaints when it changed. A band index.
    void storeBandClipMode(Band band, ClipMode mode);
    static bool isBandIndex(Band band);
    static std::size_t indexOf(Band band);

    void pushPartnerClamps();
    void repositionChildren();
    void repositionTagFor(int tagIndex);
    void repositionBandToggles();
    void repositionHrListen();
    void repositionBandClips();
    juce::Range<int> bandPixelRangeFor(int bandIndex) const;
    bool bandHasTogglesVisible(int bandIndex) const;
    bool bandHasHrListenVisible(int bandIndex) const;
    bool bandHasClipVisible(int bandIndex) const;
    juce::Rectangle<int> toggleBoundsFor(int bandIndex, bool solo) const;
    juce::Rectangle<int> hrListenBoundsFor(int bandIndex) const;
    juce::Rectangle<int> clipBoundsFor(int bandIndex) const;
    int mixMarkerAt(juce::Point<float> position) const;
    void applyCrossoverStep(int handleIndex, float hz);
    void handleTagDrag(int tagIndex, int x);
    void handleToggleClicked(Band band, bool solo);
    void handleHrListenClicked(Band band);
    void paintActiveBandTint(juce::Graphics& g) const;
    void paintMixMarker(juce::Graphics& g, int bandIndex) const;

    // The menus' look outlives every child and every menu the overlay opens.
    chrome::PopupMenuLookAndFeel popupLookAndFeel;

    std::array<HitForwardingHandle, 2> handles;
    std::array<FrequencyTag, 2> tags;
    std::array<BandToggleButton, 3> muteButtons;
    std::array<BandToggleButton, 3> soloButtons;
    std::array<BandToggleButton, 3> hrListenButtons;
    std::array<BandClipButton, 3> clipButtons;

    std::array<float, 3> mixPercent { 100.0f, 100.0f, 100.0f };
    bool mixMarkersEnabled = true;
    std::array<juce::Colour, 3> bandAccents { juce::Colour(0xff8a92a0), juce::Colour(0xfff67f2d),
                                              juce::Colour(0xff8a92a0) };
    Band activeBand = Band::Mid;
    bool activeBandHighlightVisible = true;
    bool clipEnabled = true;
    int draggedMixMarker = -1;
    std::array<bool, 3> muted {};
    std::array<bool, 3> soloed {};
    bool singleBandMuteSoloVisible = false;
    std::array<bool, 3> hrListen {};
    bool hrListenVisible = false;
    std::array<ClipMode, 3> clipModes {};
};

} // namespace tarvesh::ui_pro::controls
