#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// While started, watches the window a component lives in (its top-level component and
/// everything inside) and reports each mouse press that lands outside that component. An open
/// inline editor closes on such a press as it does when it loses the keyboard focus: inside a
/// host's window the plug-in's window may never have had the focus, so it never loses it.
/// Message thread.
class PressOutsideWatcher : private juce::MouseListener
{
public:
    /// Watches for presses outside `component`, reporting them to `onPressOutside`.
    PressOutsideWatcher(juce::Component& component, std::function<void()> onPressOutside);
    ~PressOutsideWatcher() override;

    PressOutsideWatcher(const PressOutsideWatcher&) = delete;
    PressOutsideWatcher& operator=(const PressOutsideWatcher&) = delete;

    /// Starts watching the component's current window; nothing while it is in none.
    void start();
    /// Stops watching.
    void stop();
    /// Whether it is watching a window now.
    bool isWatching() const { return watchedWindow != nullptr; }

private:
    void mouseDown(const juce::MouseEvent& e) override;

    juce::Component& inside;
    std::function<void()> report;
    juce::Component::SafePointer<juce::Component> watchedWindow;
};

} // namespace tarvesh::ui_pro::controls
