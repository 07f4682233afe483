#include "plugin/editor/PluginEditor.h"

#include "plugin/editor/HeaderMenuItems.h"
#include "plugin/editor/VrelManifest.h"

// The header menu: reset, the documentation links and the about line.
namespace tarvesh::dunmeresaucebuscomp
{
void PluginEditor::refreshMenuItems()
{
    master.menuControl.setItems(makeHeaderMenuItems(manifestStrings()));
}

void PluginEditor::configureMenuBindings()
{
    refreshMenuItems();
    master.menuControl.onItemTriggered = [this](const ui_pro::controls::MenuItem& item) {
        return handleMenuItem(item);
    };
}

bool PluginEditor::handleMenuItem(const ui_pro::controls::MenuItem& item)
{
    if (item.id == "reset")
        resetToInit();
    else if (item.kind == ui_pro::controls::MenuItemKind::Link && item.url.isNotEmpty() && openLink)
        openLink(item.url);
    return false;
}

void PluginEditor::openInDefaultBrowser(const juce::String& url)
{
    // Without a default browser this fails quietly.
    [[maybe_unused]] const bool launched = juce::URL(url).launchInDefaultBrowser();
}
} // namespace tarvesh::dunmeresaucebuscomp
