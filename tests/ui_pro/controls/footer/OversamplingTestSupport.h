#pragma once

// An owner of the oversampling tile that records what the tile asks and chooses, and a window
// that holds the tile the way the editor does: host, then a footer strip, then the tile.

#include "ui_pro/controls/footer/OversamplingControl.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace tarvesh::ui_pro::controls::oversamplingtest
{

/// Reports `shown` as its quality, records each chosen quality (and, unless `followChoice` is
/// cleared, shows it from then on); canChangeQuality answers `canChange` when set.
struct QualityOwner
{
    OversamplingActions actions(bool withGetter = true, bool withSetter = true)
    {
        OversamplingActions bundle;
        if (withGetter)
            bundle.getQuality = [this] { return shown; };
        if (withSetter)
            bundle.setQuality = [this](OversamplingQuality quality)
            {
                chosen.push_back(quality);
                if (followChoice)
                    shown = quality;
            };
        if (canChange)
            bundle.canChangeQuality = [this] { return *canChange; };
        return bundle;
    }

    OversamplingQuality shown = OversamplingQuality::Mix;
    bool followChoice = true;
    std::optional<bool> canChange;
    std::vector<OversamplingQuality> chosen;
};

/// An 800 x 400 host with a 56 px strip along its bottom and the tile at (12, 6) in the strip,
/// so the list opens over the host with its box at (12, 170, 180, 168).
struct TileInHost
{
    TileInHost()
    {
        host.setBounds(0, 0, 800, 400);
        strip.setBounds(0, 340, 800, 56);
        host.addAndMakeVisible(strip);
        tile.setTopLeftPosition(12, 6);
        strip.addAndMakeVisible(tile);
        tile.onPopupOpened = [this] { ++opened; };
        tile.onPopupClosed = [this] { ++closed; };
    }

    /// A point of the tile in host coordinates.
    juce::Point<float> onTile(float x = 30.0f, float y = 22.0f) const { return { 12.0f + x, 346.0f + y }; }

    static inline const juce::Rectangle<int> kBox { 12, 170, 180, 168 };

    juce::Component host;
    juce::Component strip;
    OversamplingControl tile;
    int opened = 0;
    int closed = 0;
};

} // namespace tarvesh::ui_pro::controls::oversamplingtest
