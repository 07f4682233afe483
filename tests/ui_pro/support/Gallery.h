#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::uitest
{

/// The gallery directory in the build tree (ui-gallery), where UI tests leave pictures of what the
/// library draws, one PNG per component and state.
juce::File galleryDirectory();

/// Writes the image as "<component>-<state>.png" into the gallery, replacing an older picture
/// (characters other than letters, digits, '-' and '_' become '_'). Returns false when the
/// image is empty or the file could not be written.
bool writeGalleryImage(const juce::Image& image, const juce::String& componentName,
                       const juce::String& stateName);

/// Renders the component (see renderComponent) and writes it into the gallery. Message thread.
bool writeGalleryPicture(juce::Component& component, const juce::String& componentName,
                         const juce::String& stateName, float scale = 1.0f);

} // namespace tarvesh::ui_pro::uitest
