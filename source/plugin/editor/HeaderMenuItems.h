#pragma once

#include "plugin/editor/VrelManifest.h"
#include "ui_pro/controls/header/MenuItem.h"

#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
/// The header menu: the product name as its heading, "Reset to Init", a separator, the links to
/// the manual, the quick start and (when the manifest names one) the maker's website, and the
/// about line with the version.
std::vector<ui_pro::controls::MenuItem> makeHeaderMenuItems(const ManifestStrings& manifest);

/// The maker's web domain as the website item names it.
juce::String makerWebDomain();
} // namespace tarvesh::dunmeresaucebuscomp
