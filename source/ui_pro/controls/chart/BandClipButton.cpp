/*
 * Stores a band's clip mode after sanitising it, and paints the shared overlay face with the
 * mode's word, filled for every mode except Clean.
 */
#include "ui_pro/controls/chart/BandClipButton.h"

#include "ui_pro/controls/RepaintOnChange.h"

namespace tarvesh::ui_pro::controls
{

void BandClipButton::setClipMode(MultibandClipMode newMode)
{
    // Sanitising before comparing means an unknown mode is stored as Clean and repaints only if
    // the stored mode was not already Clean.
    assignAndRepaintIfChanged(*this, clipMode, sanitizedClipMode(newMode));
}

juce::String BandClipButton::textForClipMode(MultibandClipMode mode)
{
    switch (sanitizedClipMode(mode))
    {
        case MultibandClipMode::Soft:
            return "SOFT";
        case MultibandClipMode::Hard:
            return "HARD";
        case MultibandClipMode::Clean:
            // Clean leaves the switch and reaches the same "CLIP" return.
            break;
    }
    return "CLIP";
}

void BandClipButton::paint(juce::Graphics& g)
{
    paintFace(g, clipMode != MultibandClipMode::Clean, getText());
}

} // namespace tarvesh::ui_pro::controls
