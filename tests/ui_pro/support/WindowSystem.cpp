#include "ui_pro/support/WindowSystem.h"

#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/plugin/X11WindowViewability.h"

#include <cstdint>

namespace tarvesh::ui_pro::uitest
{
bool isViewable(const juce::Component& onDesktop)
{
    auto* peer = onDesktop.getPeer();
    return peer != nullptr && plugin::askX11WindowViewable(static_cast<unsigned long>(
                                  reinterpret_cast<std::uintptr_t>(peer->getNativeHandle())))
                                  .value_or(false);
}

bool pumpUntilViewable(const juce::Component& onDesktop, bool viewable, int limitMilliseconds)
{
    return pumpUntil(
        [&]
        {
            // JUCE sends its window requests with its next paint or question to the server, and a
            // hidden window paints nothing: asking whether it is minimised sends them.
            if (auto* peer = onDesktop.getPeer())
                peer->isMinimised();
            return isViewable(onDesktop) == viewable;
        },
        limitMilliseconds);
}
} // namespace tarvesh::ui_pro::uitest
