/*
 * Builds the two stock header-menu entries as plain values, and opens links on a background
 * thread.
 */
#include "ui_pro/controls/header/StandardMenuItems.h"

#include <utility>

namespace tarvesh::ui_pro::controls
{

MenuItem makeHelpMenuItem(bool on)
{
    MenuItem item;
    item.id = "help";
    item.kind = MenuItemKind::Toggle;
    item.label = "Help (F1)";
    // The entry holds no link to the help state; its text and tick are fixed when it is made.
    item.description = on ? "Help mode is on. Click a control for help." : "Turn on contextual help mode.";
    item.section = "Help";
    item.checked = on;
    return item;
}

MenuItem makeEulaMenuItem(juce::String url)
{
    MenuItem item;
    item.id = "eula";
    item.kind = MenuItemKind::Link;
    item.label = "EULA";
    item.description = "View the End User License Agreement";
    item.url = std::move(url);
    item.section = "Legal";
    return item;
}

void launchUrlWithoutBlocking(const juce::String& url)
{
    if (url.isEmpty())
        return;

    // The browser can take seconds to answer; the caller's thread must not wait for it.
    juce::Thread::launch([address = url] { juce::ignoreUnused(juce::URL(address).launchInDefaultBrowser()); });
}

} // namespace tarvesh::ui_pro::controls
