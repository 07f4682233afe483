#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarvesh::ui_pro::layout
{

/// The maker's mark as an SVG document on a square view box, compiled into the library.
const char* makerLogoSvg() noexcept;

/// Parses makerLogoSvg() into a drawable; null when the document does not parse. Message thread.
std::unique_ptr<juce::Drawable> createMakerLogo();

} // namespace tarvesh::ui_pro::layout
