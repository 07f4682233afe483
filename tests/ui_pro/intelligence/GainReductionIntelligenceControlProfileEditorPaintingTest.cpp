/*
 * Renders the control's two overlay cards and checks their pixels: the profile editor, opened by
 * saveCurrentAsProfile or editCurrentProfile, and the delete confirmation, opened by
 * beginProfileDeleteConfirmation or deleteCurrentProfile. OverlayPanel prepares a measured compact
 * panel and a user-editable profile to act on. It rebuilds each card's expected vertical gradient
 * from the card bounds that the panel reports. The tests compare the backdrop dimming, the card
 * gradients, the icon, the buttons and the field backgrounds, check that both cards follow the
 * accent, paint tiny sizes without assertions, and write gallery pictures.
 */
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro
{
namespace
{

using uitest::pixelAt;

const juce::Colour kAccent { 0xfff67f2d };
const juce::Colour kCyan { 0xff20c7d8 };
// Outline colour expected around the editor's cancel button.
const juce::Colour kCancelOutline { 0xff23262a };

/// A compact panel (520 x 210, AUTO shown) with a measurement, and a user profile to act on.
struct OverlayPanel
{
    OverlayPanel()
    {
        panel.setConfig({ 1, 0.0f, 12.0f, true, true, true, true });
        panel.setMeasuredGainReduction(3.4f, 7.1f);
        panel.setTargetGainReduction(4.0f);
        // User-editable, so edit and delete can act on it; it is only put into the list where a
        // test does so itself.
        mine.id = "user_drum_bus_custom_1";
        mine.name = "Drum Bus Custom";
        mine.userEditable = true;
    }

    /// The card's gradient at the middle of pixel row y.
    juce::Colour cardColourAt(int y, juce::Colour top, juce::Colour middle, double middleStop) const
    {
        const auto card = panel.profileEditorOverlayBounds().toFloat();
        // Gradient from the given top colour at the card's top to a fixed bottom colour at its
        // bottom, with one stop in between.
        juce::ColourGradient gradient(top, 0.0f, card.getY(), juce::Colour(0xff070b0f), 0.0f, card.getBottom(), false);
        gradient.addColour(middleStop, middle);
        // Fraction of the card height at the pixel's centre: y + 0.5, less the card top, divided
        // by the card height.
        return gradient.getColourAtPosition((y + 0.5 - card.getY()) / card.getHeight());
    }

    /// The middle of the icon's tallest bar, which is drawn in the accent.
    juce::Point<int> iconCentre() const
    {
        const auto card = panel.profileEditorOverlayBounds();
        // Offsets from the card's top-left corner; the tests expect the accent at this point in
        // both overlays.
        return { card.getX() + 17 + 10, card.getY() + 12 + 16 };
    }

    GainReductionIntelligenceControl panel;
    GainReductionProfileSpec mine;
};

TEST(GainReductionProfileEditorPainting, EditorDimsThePanelAndDrawsItsCardIconAndButtons)
{
    OverlayPanel f;
    // Rendered before the editor opens, so the dimming can be checked against the undimmed pixel.
    const auto plain = uitest::renderComponent(f.panel);
    f.panel.saveCurrentAsProfile();
    const auto image = uitest::renderComponent(f.panel);

    // Between the panel's edge and the card, the panel shows through the dark backdrop.
    const auto dimmed = pixelAt(plain, 5, 100).overlaidWith(juce::Colours::black.withAlpha(0.58f));
    // The backdrop is expected to be black at alpha 0.58 over the plain panel.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 5, 100), dimmed, 2)) << pixelAt(image, 5, 100);

    // Left of the labels the card's own gradient shows, from the top colour down to near black.
    for (const int y : { 30, 80, 150, 190 })
    {
        SCOPED_TRACE(y);
        // The editor card's middle stop is at 0.35.
        const auto expected = f.cardColourAt(y, juce::Colour(0xff182128), juce::Colour(0xff11191f), 0.35);
        EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 19, y), expected, 2)) << pixelAt(image, 19, y);
    }

    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, f.iconCentre().x, f.iconCentre().y), kAccent, 2));
    // SAVE is filled with the accent (more than 100 matching pixels); CANCEL has none and shows
    // its outline colour instead.
    EXPECT_GT(uitest::countPixelsNear(image, f.panel.profileEditorSaveBounds(), kAccent, 10), 100);
    EXPECT_EQ(uitest::countPixelsNear(image, f.panel.profileEditorCancelBounds(), kAccent, 10), 0);
    EXPECT_GT(uitest::countPixelsNear(image, f.panel.profileEditorCancelBounds(), kCancelOutline, 2), 100);
    // The fields lie on top, in their own dark colour.
    const auto name = f.panel.profileEditorNameEditorBounds();
    // Ten pixels in from the name field's right edge, past any text, its background shows.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, name.getRight() - 10, name.getCentreY()),
                                     juce::Colour(0xff05090d), 3));
}

TEST(GainReductionProfileEditorPainting, ConfirmationCardIsWarmerAndHasNoFields)
{
    OverlayPanel f;
    // The fixture profile is not in the panel's list, yet the confirmation is expected to draw for
    // it.
    f.panel.beginProfileDeleteConfirmation(f.mine);
    const auto image = uitest::renderComponent(f.panel);
    for (const int y : { 30, 150 })
    {
        SCOPED_TRACE(y);
        // A warmer top colour and a middle stop at 0.36 tell the confirmation card from the editor
        // card.
        const auto expected = f.cardColourAt(y, juce::Colour(0xff1d1715), juce::Colour(0xff13191d), 0.36);
        EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 19, y), expected, 2)) << pixelAt(image, 19, y);
    }
    // No pixel in the name field's area has the field background, so the fields stay hidden.
    EXPECT_EQ(uitest::countPixelsNear(image, f.panel.profileEditorNameEditorBounds(), juce::Colour(0xff05090d), 3),
              0);
    EXPECT_GT(uitest::countPixelsNear(image, f.panel.profileDeleteConfirmBounds(), kAccent, 10), 100);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, f.iconCentre().x, f.iconCentre().y), kAccent, 2));
}

TEST(GainReductionProfileEditorPainting, OverlaysFollowTheAccent)
{
    OverlayPanel f;
    f.panel.setAccentColour(kCyan);
    // The second pass opens the confirmation while the editor is still open; both passes must show
    // cyan in the icon and inside the save button's bounds.
    for (const bool confirmation : { false, true })
    {
        SCOPED_TRACE(confirmation);
        if (confirmation)
            f.panel.beginProfileDeleteConfirmation(f.mine);
        else
            f.panel.saveCurrentAsProfile();
        const auto image = uitest::renderComponent(f.panel);
        EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, f.iconCentre().x, f.iconCentre().y), kCyan, 2));
        EXPECT_GT(uitest::countPixelsNear(image, f.panel.profileEditorSaveBounds(), kCyan, 10), 100);
    }
}

TEST(GainReductionProfileEditorPainting, TinyPanelsDrawWithoutFailing)
{
    // Sizes down to zero; the test passes if both overlays render without failing.
    for (const auto size : { juce::Point<int> { 0, 0 }, { 12, 10 }, { 30, 20 }, { 60, 40 } })
    {
        SCOPED_TRACE(size.toString());
        OverlayPanel f;
        f.panel.setSize(size.x, size.y);
        f.panel.saveCurrentAsProfile();
        uitest::renderComponent(f.panel);
        f.panel.beginProfileDeleteConfirmation(f.mine);
        uitest::renderComponent(f.panel);
    }
}

TEST(GainReductionProfileEditorPainting, Gallery)
{
    OverlayPanel f; // the natural 520 x 210, drawn twice as large
    f.panel.saveCurrentAsProfile();
    EXPECT_TRUE(uitest::writeGalleryImage(controls::renderOnDarkBackdrop(f.panel), "GainReductionIntelligenceControl",
                                          "profile-editor-create"));

    // Listing only the user profile gives edit and delete a user-editable profile to act on.
    f.panel.setProfiles({ f.mine });
    f.panel.editCurrentProfile();
    EXPECT_TRUE(uitest::writeGalleryImage(controls::renderOnDarkBackdrop(f.panel), "GainReductionIntelligenceControl",
                                          "profile-editor-edit"));

    f.panel.deleteCurrentProfile();
    EXPECT_TRUE(uitest::writeGalleryImage(controls::renderOnDarkBackdrop(f.panel), "GainReductionIntelligenceControl",
                                          "profile-delete-confirmation"));
}

} // namespace
} // namespace tarvesh::ui_pro
