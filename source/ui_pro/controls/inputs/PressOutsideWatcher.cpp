/*
 * Reports mouse presses that land outside one component by listening to every mouse event in that
 * component's top-level window, children included. start and stop attach and detach the listener,
 * and the destructor stops so no dangling listener is left behind.
 */
#include "ui_pro/controls/inputs/PressOutsideWatcher.h"

#include <utility>

namespace tarvesh::ui_pro::controls
{

PressOutsideWatcher::PressOutsideWatcher(juce::Component& component, std::function<void()> onPressOutside)
    : inside(component), report(std::move(onPressOutside))
{
}

PressOutsideWatcher::~PressOutsideWatcher()
{
    stop();
}

void PressOutsideWatcher::start()
{
    // Stopping first means repeated starts never register the listener twice.
    stop();
    // Nothing is watched when there is no window, or when the component is itself the top-level
    // component.
    if (auto* window = inside.getTopLevelComponent(); window != nullptr && window != &inside)
    {
        watchedWindow = window;
        window->addMouseListener(this, true);
    }
}

void PressOutsideWatcher::stop()
{
    if (auto* window = watchedWindow.getComponent())
        window->removeMouseListener(this);
    watchedWindow = nullptr;
}

void PressOutsideWatcher::mouseDown(const juce::MouseEvent& e)
{
    auto* pressed = e.eventComponent;
    // Presses on the component itself or on any of its descendants count as inside.
    if (pressed == &inside || inside.isParentOf(pressed))
        return;
    if (report)
        report();
}

} // namespace tarvesh::ui_pro::controls
