#pragma once

// A window with a preset selector whose callbacks record what the user did, shared by the
// selector's strip, browser, menu and painting tests.

#include "ui_pro/controls/presets/PresetRowFixtures.h"
#include "ui_pro/controls/presets/PresetSelector.h"
#include "ui_pro/controls/presets/PresetSelectorBrowserPopup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>

namespace tarvesh::ui_pro::controls::presettest
{

using BrowserPopup = PresetSelector::BrowserPopup;

/// A dark top-level component, the editor behind the browser.
struct DarkHost : juce::Component
{
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff101316)); }
};

/// A 1076 x 730 host with a header component holding the selector at (395, 18, 286 x 32): its
/// browser opens at (12, 58). Every callback appends a line to events ("init", "selected 3", ...).
struct SelectorInHost
{
    static constexpr int kHostWidth = 1076;
    static constexpr int kHostHeight = 730;

    SelectorInHost()
    {
        host.setBounds(0, 0, kHostWidth, kHostHeight);
        header.setBounds(0, 0, kHostWidth, 68);
        host.addAndMakeVisible(header);
        selector->setBounds(395, 18, 286, 32);
        header.addAndMakeVisible(*selector);

        const auto record = [this](const char* event) { return [this, event] { events.add(event); }; };
        selector->onInit = record("init");
        selector->onPrevious = record("previous");
        selector->onNext = record("next");
        selector->onRefreshRequested = record("refresh");
        selector->onBrowserOpened = record("opened");
        selector->onBrowserClosed = record("closed");
        selector->onPresetSelected = [this](int index) { events.add("selected " + juce::String(index)); };
        selector->onSave = record("save");
        selector->onSaveAs = record("save as");
        selector->onRename = record("rename");
        selector->onDuplicate = record("duplicate");
        selector->onDelete = record("delete");
        selector->onImport = record("import");
        selector->onExport = record("export");
    }

    BrowserPopup& openBrowser()
    {
        selector->openBrowser();
        return *selector->getPopup();
    }

    /// The centre of a rectangle of the popup, in host coordinates.
    juce::Point<float> onPopup(juce::Rectangle<int> area) const { return centreIn(*selector->getPopup(), area); }

    /// The centre of a rectangle of the strip, in host coordinates.
    juce::Point<float> onStrip(juce::Rectangle<int> area) const { return centreIn(*selector, area); }

    /// The centre of an area of a child of the host (or of the header), in host coordinates.
    juce::Point<float> centreIn(const juce::Component& part, juce::Rectangle<int> area) const
    {
        return host.getLocalPoint(&part, area.getCentre()).toFloat();
    }

    int count(const juce::String& event) const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    juce::StringArray events; // outlives the selector, whose destructor may still report
    DarkHost host;
    juce::Component header;
    std::unique_ptr<PresetSelector> selector = std::make_unique<PresetSelector>();
};

} // namespace tarvesh::ui_pro::controls::presettest
