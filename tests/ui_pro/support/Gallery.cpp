/*
 * Saves rendered pictures as PNG files in a directory fixed at build time by KBC_UI_GALLERY_DIR.
 * Names are sanitised into file names, and each file is written to a temporary file and then moved
 * over the target. writeGalleryPicture renders a component first and then hands the image to
 * writeGalleryImage.
 */
#include "ui_pro/support/Gallery.h"

#include "ui_pro/support/ComponentRendering.h"

namespace tarvesh::ui_pro::uitest
{
namespace
{

// Each disallowed character is replaced one for one, so "Knob (hover)" becomes "Knob__hover_".
juce::String fileNamePart(const juce::String& text)
{
    juce::String part;
    for (const auto character : text)
        part += juce::CharacterFunctions::isLetterOrDigit(character) || character == '-' || character == '_'
                    ? character
                    : static_cast<juce::juce_wchar>('_');
    return part;
}

} // namespace

juce::File galleryDirectory()
{
    return juce::File(KBC_UI_GALLERY_DIR);
}

bool writeGalleryImage(const juce::Image& image, const juce::String& componentName, const juce::String& stateName)
{
    // An invalid image, or a directory that cannot be created, fails before any file is touched.
    if (! image.isValid() || ! galleryDirectory().createDirectory())
        return false;

    const auto file = galleryDirectory().getChildFile(fileNamePart(componentName) + "-" + fileNamePart(stateName)
                                                      + ".png");
    // Written aside and renamed into place, so copies of a test run at once never meet in one
    // half-written file or delete the other's.
    const juce::TemporaryFile written(file);
    {
        juce::FileOutputStream stream(written.getFile());
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream(image, stream))
            return false;
    }
    return written.overwriteTargetFileWithTemporary();
}

bool writeGalleryPicture(juce::Component& component, const juce::String& componentName,
                         const juce::String& stateName, float scale)
{
    return writeGalleryImage(renderComponent(component, scale), componentName, stateName);
}

} // namespace tarvesh::ui_pro::uitest
