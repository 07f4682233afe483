#pragma once

// A window with a lane/band selector whose actions record what the user chose, shared by the
// selector's summary and list tests.

#include "ui_pro/controls/inputs/LaneBandSelectorControl.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarvesh::ui_pro::controls::selectortest
{

using ViewMode = LaneBandSelectorControl::ViewMode;
using BandMode = LaneBandSelectorControl::BandMode;
using PopupKind = LaneBandSelectorControl::PopupKind;

/// An 800 x 500 host with the selector at (40, 30), bound to an owner that shows what it was
/// last told (or what mapView makes of it) and may forbid choosing.
struct SelectorWindow : ::testing::Test
{
    SelectorWindow()
    {
        host.setBounds(0, 0, 800, 500);
        selector.setTopLeftPosition(40, 30);
        host.addAndMakeVisible(selector);
        selector.setActions(makeActions());
    }

    LaneBandSelectorControl::Actions makeActions()
    {
        return { [this] { return shownView; },
                 [this](ViewMode view)
                 {
                     chosenViews.push_back(view);
                     shownView = mapView ? mapView(view) : view;
                 },
                 [this] { return shownBand; },
                 [this](BandMode band)
                 {
                     chosenBands.push_back(band);
                     shownBand = band;
                 },
                 [this] { return allowed; } };
    }

    /// A point of the selector in host coordinates.
    juce::Point<float> onSelector(float x, float y) const { return selector.getPosition().toFloat().translated(x, y); }

    juce::Component host;
    LaneBandSelectorControl selector;
    ViewMode shownView = ViewMode::Stereo;
    BandMode shownBand = BandMode::Mid;
    bool allowed = true;
    std::function<ViewMode(ViewMode)> mapView;
    std::vector<ViewMode> chosenViews;
    std::vector<BandMode> chosenBands;
};

} // namespace tarvesh::ui_pro::controls::selectortest
