/*
 * Builds the header menu's item list in a fixed order from the manifest strings. One helper fills
 * every MenuItem field, so each entry is a single call. The list has six items, or seven when the
 * manifest names a website. The domain in the website item's description comes from the vendor URL
 * constant, not from the manifest's website URL.
 */
#include "plugin/editor/HeaderMenuItems.h"

#include "parameters/VrelVendorUrl.h"
#include "plugin/JuceText.h"

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using ui_pro::controls::MenuItem;
using ui_pro::controls::MenuItemKind;

MenuItem makeItem(juce::String id, MenuItemKind kind, juce::String label, juce::String description = {},
                  juce::String url = {}, bool enabled = true)
{
    MenuItem item;
    item.id = std::move(id);
    item.kind = kind;
    item.label = std::move(label);
    item.description = std::move(description);
    item.url = std::move(url);
    item.enabled = enabled;
    return item;
}
} // namespace

juce::String makerWebDomain()
{
    // getDomain keeps only the host part of the vendor URL.
    return juce::URL(detail::toJuceString(kVrelVendorUrl)).getDomain();
}

std::vector<MenuItem> makeHeaderMenuItems(const ManifestStrings& manifest)
{
    std::vector<MenuItem> items;
    // The heading is built disabled, so it shows the product name without acting as a choice.
    items.push_back(makeItem("vrel", MenuItemKind::Header, manifest.name, {}, {}, false));
    items.push_back(makeItem("reset", MenuItemKind::Action, "Reset to Init", "Restore all parameters to defaults."));
    items.push_back(makeItem("sep", MenuItemKind::Separator, {}));
    items.push_back(makeItem("manual", MenuItemKind::Link, "User Manual", "Open manual.", manifest.userManualUrl));
    items.push_back(
        makeItem("quickstart", MenuItemKind::Link, "Quick Start", "Open quick start.", manifest.quickStartUrl));
    // Without a website URL in the manifest, the website item is left out entirely rather than
    // shown disabled.
    if (manifest.websiteUrl.isNotEmpty())
        items.push_back(makeItem("website", MenuItemKind::Link, "Tarvesh Website", "Open " + makerWebDomain(),
                                 manifest.websiteUrl));
    items.push_back(makeItem("about", MenuItemKind::Info, "About " + manifest.name, "Version " + manifest.version));
    return items;
}
} // namespace tarvesh::dunmeresaucebuscomp
