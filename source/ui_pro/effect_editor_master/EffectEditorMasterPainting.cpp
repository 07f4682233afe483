// What the shell paints itself: the body's gradients and lines between header and footer; every
// panel, the header and the footer paint on top.
#include "ui_pro/effect_editor_master/EffectEditorMaster.h"

#include "ui_pro/effect_editor_master/PlaceholderText.h"

#include <utility>

namespace tarvesh::ui_pro::effect_editor_master
{
namespace
{

const juce::Colour kShellTopColour { 0xff171c22 };
const juce::Colour kShellMidColour { 0xff11161c };
const juce::Colour kShellBottomColour { 0xff090c10 };
const juce::Colour kSeparatorColour { 0xcc2d3540 };
const juce::Colour kDarkSeparatorColour { 0x9905070a };

} // namespace

void EffectEditorMaster::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);

    const auto body = getBodyAreaBounds().toFloat();
    const float x = body.getX();
    const float y = body.getY();
    const float w = body.getWidth();
    const float h = body.getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;
    const float cx = x + 0.5f * w;

    juce::ColourGradient base(kShellTopColour, cx, y, kShellBottomColour, cx, y + h, false);
    base.addColour(0.52, kShellMidColour);
    g.setGradientFill(base);
    g.fillRect(body);

    // A faint shade from the top and a deeper one towards the bottom give the body some depth.
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.06f), cx, y,
                                           juce::Colours::transparentBlack, cx, y + 0.32f * h, false));
    g.fillRect(body);
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, cx, y + h - 0.34f * h,
                                           juce::Colours::black.withAlpha(0.20f), cx, y + h, false));
    g.fillRect(body);

    const int top = static_cast<int>(y);
    const int bottom = static_cast<int>(y + h);
    g.setColour(kSeparatorColour);
    g.drawHorizontalLine(top, x, x + w);
    g.setColour(juce::Colours::white.withAlpha(0.03f));
    g.drawHorizontalLine(top + 1, x, x + w);
    g.setColour(kDarkSeparatorColour);
    g.drawHorizontalLine(bottom - 1, x, x + w);
}

void EffectEditorMaster::configurePlaceholder(juce::Label& label, juce::String text)
{
    label.setText(std::move(text), juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, placeholderTextColour());
    label.setFont(placeholderFont());
    label.setInterceptsMouseClicks(false, false);
    label.setBorderSize({ 0, 0, 0, 0 });
}

} // namespace tarvesh::ui_pro::effect_editor_master
