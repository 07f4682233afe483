/*
 * Checks how BandClipButton maps each MultibandClipMode to its label and to the mode it stores,
 * that it repaints only when the stored mode changes, and which face colour fills the button in
 * each mode. It also writes one gallery picture per mode. Each test builds its own button, so
 * nothing is shared between tests.
 */
#include "ui_pro/controls/chart/BandClipButton.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{
namespace
{

const juce::Colour kAccent { 0xfff67f2d };
const juce::Colour kDark { 0xff0a0d11 };

// Out-of-range values 9 and -1 both fall back to Clean, so they store Clean and show the text
// CLIP.
TEST(BandClipButton, EachModeHasItsTextAndUnknownModesReadClean)
{
    struct Case
    {
        const char* name;
        MultibandClipMode mode;
        const char* text;
        MultibandClipMode stored;
    };
    for (const auto& c : { Case { "clean", MultibandClipMode::Clean, "CLIP", MultibandClipMode::Clean },
                           Case { "soft", MultibandClipMode::Soft, "SOFT", MultibandClipMode::Soft },
                           Case { "hard", MultibandClipMode::Hard, "HARD", MultibandClipMode::Hard },
                           Case { "unknown", static_cast<MultibandClipMode>(9), "CLIP", MultibandClipMode::Clean },
                           Case { "negative", static_cast<MultibandClipMode>(-1), "CLIP", MultibandClipMode::Clean } })
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BandClipButton::textForClipMode(c.mode), juce::String(c.text));
        BandClipButton button;
        // Setting Soft first makes each later call a real change, so a stored Clean comes from
        // setClipMode and not from the default, which is already Clean.
        button.setClipMode(MultibandClipMode::Soft);
        button.setClipMode(c.mode);
        EXPECT_EQ(button.getClipMode(), c.stored);
        EXPECT_EQ(button.getText(), juce::String(c.text));
    }
}

TEST(BandClipButton, RepaintsOnlyWhenTheModeChanges)
{
    BandClipButton button;
    button.setSize(34, 15);
    EXPECT_EQ(button.getClipMode(), MultibandClipMode::Clean);
    uitest::RepaintCounter repaints(button);
    button.setClipMode(MultibandClipMode::Clean);
    // The value 5 is out of range and reads as Clean, which is the current mode, so no repaint is
    // counted; the two Hard calls then add exactly one.
    button.setClipMode(static_cast<MultibandClipMode>(5)); // reads Clean: no change
    EXPECT_EQ(repaints.count(), 0);
    button.setClipMode(MultibandClipMode::Hard);
    button.setClipMode(MultibandClipMode::Hard);
    EXPECT_EQ(repaints.count(), 1);
}

TEST(BandClipButton, CleanIsTheIdleFaceSoftAndHardAreFilled)
{
    struct Case
    {
        MultibandClipMode mode;
        juce::Colour face;
    };
    for (const auto& c : { Case { MultibandClipMode::Clean, kDark }, Case { MultibandClipMode::Soft, kAccent },
                           Case { MultibandClipMode::Hard, kAccent } })
    {
        SCOPED_TRACE(BandClipButton::textForClipMode(c.mode));
        BandClipButton button;
        button.setBounds(0, 0, 34, 15);
        button.setClipMode(c.mode);
        // The face is 34 x 15 = 510 pixels, so at least 171 of them must lie within 2 of the
        // expected colour.
        const auto image = uitest::renderComponent(button);
        // The text covers part of the face; the face colour still covers most of the button.
        EXPECT_GT(uitest::countPixelsNear(image, { 0, 0, 34, 15 }, c.face, 2), 34 * 15 / 3);
    }
}

TEST(BandClipButton, GalleryShowsTheModes)
{
    for (auto mode : { MultibandClipMode::Clean, MultibandClipMode::Soft, MultibandClipMode::Hard })
    {
        BandClipButton button;
        button.setBounds(0, 0, 34, 15);
        // The gallery uses a cyan accent in place of kAccent, and its files are named clip, soft
        // and hard from the lowercased labels.
        button.setAccentColour(juce::Colour(0xff20c7d8));
        button.setClipMode(mode);
        EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(button, 4.0f), "BandClipButton",
                                              BandClipButton::textForClipMode(mode).toLowerCase()));
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls
