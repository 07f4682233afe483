#pragma once

// A header menu placed in a host, with one entry of every kind and state, shared by the menu and
// popup tests.

#include "ui_pro/controls/header/MenuControl.h"
#include "ui_pro/controls/header/MenuControlPopup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace tarvesh::ui_pro::controls::menutest
{

/// Index of each entry of everyKindOfEntry().
enum Entry : int
{
    kHeader = 0,
    kReset,
    kHelpChecked,
    kLongToggle,
    kManualLink,
    kSeparator,
    kVersionInfo,
    kDisabledAction,
    kBlankIdAction,
    kDeleteAction,
    kDisabledDeleteAction,
    kBlankUrlLink,
    kEntryCount
};

inline MenuItem entry(juce::String id, MenuItemKind kind, juce::String label, juce::String description = {})
{
    MenuItem item;
    item.id = std::move(id);
    item.kind = kind;
    item.label = std::move(label);
    item.description = std::move(description);
    return item;
}

/// One entry of each kind, plus the inert and alternate-colour variants, in Entry order.
inline std::vector<MenuItem> everyKindOfEntry()
{
    std::vector<MenuItem> items;
    items.push_back(entry("presets", MenuItemKind::Header, "Presets"));
    items.push_back(entry("reset", MenuItemKind::Action, "Reset to Init", "Set every parameter to its default"));
    items.push_back(entry("help", MenuItemKind::Toggle, "Help (F1)", "Help mode is on."));
    items.back().checked = true;
    items.push_back(entry("compact", MenuItemKind::Toggle,
                          "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    items.push_back(entry("manual", MenuItemKind::Link, "Manual", "Open the manual in the browser"));
    items.back().url = "https://example.com/manual";
    items.push_back(entry({}, MenuItemKind::Separator, {}));
    items.push_back(entry("version", MenuItemKind::Info, "Version 1.0.0", "Build 42"));
    items.push_back(entry("disabled", MenuItemKind::Action, "Disabled entry"));
    items.back().enabled = false;
    items.push_back(entry("   ", MenuItemKind::Action, "Blank id"));
    items.push_back(entry("delete", MenuItemKind::Action, "Delete profile"));
    items.back().useAlternateTextColour = true;
    items.push_back(entry("deleteDisabled", MenuItemKind::Action, "Delete (disabled)"));
    items.back().useAlternateTextColour = true;
    items.back().enabled = false;
    items.push_back(entry("blankUrl", MenuItemKind::Link, "Link without address"));
    items.back().url = "  ";
    return items;
}

/// A dark top-level component that records the keys that reach it and uses none.
struct KeyRecordingHost : juce::Component
{
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff101316)); }

    bool keyPressed(const juce::KeyPress& key) override
    {
        keys.add(key);
        return false;
    }

    juce::Array<juce::KeyPress> keys;
};

/// A 720 x 600 host with the menu button near its top right corner, filled with every kind of
/// entry; records choices, opens and closes. Choices keep the menu open unless keepOpen is false.
struct MenuInHost
{
    static constexpr int kHostWidth = 720;
    static constexpr int kHostHeight = 600;

    MenuInHost()
    {
        host.setBounds(0, 0, kHostWidth, kHostHeight);
        menu->setTopLeftPosition(670, 12);
        host.addAndMakeVisible(*menu);
        menu->setItems(everyKindOfEntry());
        menu->onItemTriggered = [this](const MenuItem& item)
        {
            chosen.push_back(item.id);
            return keepOpen;
        };
        menu->onOpened = [this] { ++opened; };
        menu->onClosed = [this] { ++closed; };
    }

    ~MenuInHost()
    {
        // The owner's rule: clear onClosed before tearing down what it touches.
        if (menu != nullptr)
            menu->onClosed = nullptr;
    }

    MenuControl::Popup& openPopup()
    {
        menu->openMenu();
        return *menu->popup;
    }

    /// The middle of row i of the open popup, in host coordinates.
    juce::Point<float> rowCentre(int index) const { return menu->popup->getRowBounds(index).getCentre().toFloat(); }

    std::vector<juce::String> chosen;
    bool keepOpen = true;
    int opened = 0;
    int closed = 0;
    KeyRecordingHost host;
    std::unique_ptr<MenuControl> menu = std::make_unique<MenuControl>();
};

} // namespace tarvesh::ui_pro::controls::menutest
