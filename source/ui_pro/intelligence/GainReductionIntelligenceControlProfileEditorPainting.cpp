// Painting of the two overlays of GainReductionIntelligenceControl: the profile editor card with
// its labels (the fields are child text editors drawn above it) and the delete confirmation card.
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "ui_pro/intelligence/GainReductionIntelligencePalette.h"
#include "ui_pro/intelligence/ProfileOverlayCard.h"
#include "ui_pro/style/PaintGuards.h"

#include <algorithm>

namespace tarvesh::ui_pro
{
namespace
{

using Palette = GainReductionIntelligencePalette;

// The shared bottom colour of both card gradients. Each overlay passes its own top and middle
// colour to paintOverlayCard.
const juce::Colour kCardBottom { 0xff070b0f };
const juce::Colour kEditorCardTop { 0xff182128 };
const juce::Colour kEditorCardMiddle { 0xff11191f };
const juce::Colour kConfirmationCardTop { 0xff1d1715 };
const juce::Colour kConfirmationCardMiddle { 0xff13191d };
// Takes the font by value, so a freshly built font can be kerned inline without a named temporary.
juce::Font withKerning(juce::Font font, float kerning)
{
    return font.withExtraKerningFactor(kerning);
}

/// Hands out rows from a height, each at most its wanted height and never more than is left.
class RowStack
{
public:
    // A negative available height counts as zero, so every take() then gives zero-height rows at
    // the starting y.
    RowStack(int top, int available) : y(top), left(std::max(available, 0)) {}

    // Rows are clipped, never dropped. With 30 px left, take(x, w, 22) gives 22 px and leaves 8; a
    // following take(x, w, 58) gives an 8-px row and leaves 0; any later row has zero height at
    // the bottom edge.
    juce::Rectangle<int> take(int x, int width, int wanted)
    {
        const int height = std::min(wanted, left);
        const juce::Rectangle<int> row { x, y, width, height };
        y += height;
        left -= height;
        return row;
    }

    // A zero-width row only moves y down and uses up height, giving a gap.
    void skip(int wanted) { take(0, 0, wanted); }

private:
    int y;
    int left;
};

} // namespace

// Both overlays call this first and then draw their own content on top. The card comes from
// profileEditorOverlayBounds(), which the overlays' own painting also uses, so the card and its
// content share one rectangle.
void GainReductionIntelligenceControl::paintOverlayCard(juce::Graphics& g, juce::Colour top, juce::Colour middle,
                                                        float middleStop, const juce::String& cardTitle) const
{
    // The panel behind dims, so the card reads as the one thing to deal with.
    const auto backdrop = getLocalBounds().toFloat().reduced(2.0f);
    if (style::hasPaintableArea(backdrop))
    {
        g.setColour(juce::Colours::black.withAlpha(0.58f));
        g.fillRoundedRectangle(backdrop, 10.0f);
    }

    const ProfileOverlayCard layout(profileEditorOverlayBounds());
    const auto card = layout.card.toFloat();
    // Without a card area the function returns here, so the icon and title never paint into a
    // collapsed card. The dimmed backdrop has already been drawn by then.
    if (! style::hasPaintableArea(card))
        return;
    // Both gradient points share x = 0, so the colour changes only with y. It runs from the top
    // colour at the card's top, to the middle colour at middleStop (0.35 for the editor, 0.36 for
    // the confirmation), to kCardBottom at the bottom.
    juce::ColourGradient gradient(top, 0.0f, card.getY(), kCardBottom, 0.0f, card.getBottom(), false);
    gradient.addColour(middleStop, middle);
    g.setGradientFill(gradient);
    g.fillRoundedRectangle(card, 9.0f);

    // A dark line one pixel inside the edge, then the accent border on the edge itself, gives a
    // two-tone rim.
    const auto insetCard = card.reduced(1.0f);
    if (style::hasPaintableArea(insetCard))
    {
        g.setColour(juce::Colours::black.withAlpha(0.8f));
        g.drawRoundedRectangle(insetCard, 8.0f, 1.0f);
    }
    g.setColour(accentColour.withAlpha(0.5f));
    g.drawRoundedRectangle(card, 9.0f, 1.2f);

    // A small level-meter icon in the accent, centred on the title row.
    const float titleCentreY = static_cast<float>(layout.titleTop()) + static_cast<float>(layout.titleHeight) / 2.0f;
    g.setColour(accentColour);
    // Five 2-px bars, 5 px apart, from card.x + 17 to card.x + 37. Their heights are 6, 9, 12, 9,
    // 6 px, each centred vertically on titleCentreY.
    const float barHeights[] { 6.0f, 9.0f, 12.0f, 9.0f, 6.0f };
    for (int i = 0; i < 5; ++i)
        g.fillRoundedRectangle(card.getX() + 17.0f + 5.0f * static_cast<float>(i), titleCentreY - barHeights[i] / 2.0f,
                               2.0f, barHeights[i], 1.0f);

    g.setFont(withKerning(boldFont(15.0f), 0.12f));
    g.setColour(Palette::primaryText);
    // The title starts 50 px in, clear of the icon, which ends at card.x + 39. Its width is
    // innerWidth - 34 = card.width - 66, so its right edge lands at card.right - 16, the padding.
    // The max() keeps the width at zero on very narrow cards.
    drawTextLine(g, cardTitle,
                 { layout.card.getX() + 50, layout.titleTop(), std::max(layout.innerWidth - 34, 0), layout.titleHeight },
                 juce::Justification::centredLeft);
}

// CANCEL always gets the neutral outline; the action button gets the accent outline and the
// caller's text.
void GainReductionIntelligenceControl::paintOverlayButtons(juce::Graphics& g, juce::Rectangle<int> cancel,
                                                           juce::Rectangle<int> action,
                                                           const juce::String& actionText) const
{
    const auto buttonFont = withKerning(boldFont(11.0f), 0.12f);
    drawButtonStyle(g, cancel, Palette::buttonOutline);
    g.setFont(buttonFont);
    g.setColour(Palette::primaryText.withAlpha(0.88f));
    drawTextLine(g, "CANCEL", cancel, juce::Justification::centred);

    drawButtonStyle(g, action, accentColour);
    // The font is set again here, so the action label does not depend on whatever state
    // drawButtonStyle leaves on the Graphics.
    g.setFont(buttonFont);
    g.setColour(Palette::primaryText);
    drawTextLine(g, actionText, action, juce::Justification::centred);
}

// The name and value fields are child editors painted by themselves. This draws only the title,
// the labels and the units, placed from profileEditorNumericEditorBounds(k), so they follow the
// editors wherever the layout puts them.
void GainReductionIntelligenceControl::drawProfileEditor(juce::Graphics& g) const
{
    paintOverlayCard(g, kEditorCardTop, kEditorCardMiddle, 0.35f,
                     profileEditorCreatesNew ? "SAVE GR PROFILE" : "EDIT GR PROFILE");

    const ProfileOverlayCard layout(profileEditorOverlayBounds());
    const int left = layout.contentLeft();
    const int belowTitle = layout.titleTop() + layout.titleHeight;

    g.setFont(withKerning(boldFont(10.0f), 0.08f));
    g.setColour(Palette::secondaryText);
    // The label height is capped at 24 px and at whatever inner height the title leaves, so it
    // never runs below the card's inner area.
    drawTextLine(g, "NAME",
                 { left, belowTitle, std::min(layout.innerWidth, 60), std::min(layout.innerHeight - layout.titleHeight, 24) },
                 juce::Justification::centredLeft);

    // labels[k] names field k. The array holds six entries, so kProfileValueFieldCount must not
    // exceed six.
    const char* const labels[] { "RMS Min", "RMS Max", "Peak", "Crest Min", "Crest Max", "Target" };
    const int column = layout.valueColumnWidth();
    const auto labelFont = withKerning(boldFont(9.6f), 0.06f);
    const auto unitFont = boldFont(9.4f);
    for (int k = 0; k < kProfileValueFieldCount; ++k)
    {
        const auto field = profileEditorNumericEditorBounds(k);
        // Even fields sit in the left column and odd ones in the right column, at left + column +
        // 12. The result is RMS Min | RMS Max, Peak | Crest Min, Crest Max | Target.
        const int labelX = k % 2 == 0 ? left : left + column + 12;
        g.setFont(labelFont);
        g.setColour(Palette::secondaryText);
        drawTextLine(g, labels[k], { labelX, field.getY(), 70, field.getHeight() }, juce::Justification::centredLeft);
        g.setFont(unitFont);
        g.setColour(Palette::inactiveText);
        // The unit sits in a 22-px box starting at the field's right edge.
        drawTextLine(g, "dB", { field.getRight(), field.getY(), 22, field.getHeight() }, juce::Justification::centred);
    }

    paintOverlayButtons(g, profileEditorCancelBounds(), profileEditorSaveBounds(),
                        profileEditorCreatesNew ? "CREATE" : "SAVE");
}

void GainReductionIntelligenceControl::drawProfileDeleteConfirmation(juce::Graphics& g) const
{
    paintOverlayCard(g, kConfirmationCardTop, kConfirmationCardMiddle, 0.36f, "DELETE GR PROFILE");

    const ProfileOverlayCard layout(profileEditorOverlayBounds());
    const int iw = layout.innerWidth;
    const int left = layout.contentLeft();
    // Rows start under the title and share the rest of the inner height. Together they ask for 12
    // + 22 + 58 + 18 = 110 px; on a shorter card the last rows are clipped by RowStack.
    RowStack rows(layout.titleTop() + layout.titleHeight, layout.innerHeight - layout.titleHeight);
    rows.skip(12);

    g.setFont(boldFont(13.0f));
    g.setColour(Palette::primaryText.withAlpha(0.92f));
    drawTextLine(g, "Delete custom profile?", rows.take(left, iw, 22), juce::Justification::centredLeft);

    // Typographic quotes around the name, written as UTF-8 so the source's encoding cannot matter.
    const juce::String openQuote(juce::CharPointer_UTF8("\xe2\x80\x98"));
    const juce::String closeQuote(juce::CharPointer_UTF8("\xe2\x80\x99"));
    g.setFont(regularFont(11.4f));
    g.setColour(Palette::secondaryText);
    // The name is inserted as the profile holds it. The 58-px row allows three lines, so a long
    // name pushes the sentence onto the extra lines.
    g.drawFittedText("This removes " + openQuote + profilePendingDeletion.name + closeQuote +
                         " from the shared GR Intelligence custom profile list.",
                     rows.take(left, iw, 58), juce::Justification::topLeft, 3, 1.0f); // wrapped, not squeezed

    g.setFont(regularFont(10.2f));
    g.setColour(Palette::inactiveText);
    drawTextLine(g, "Factory profiles are not affected.", rows.take(left, iw, 18), juce::Justification::centredLeft);

    // The button rectangles come from the confirmation's own bounds functions, not the editor's.
    paintOverlayButtons(g, profileDeleteCancelBounds(), profileDeleteConfirmBounds(), "DELETE");
}

} // namespace tarvesh::ui_pro
