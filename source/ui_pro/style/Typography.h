#pragma once

namespace tarvesh::ui_pro::style
{

/// Font sizes, stored already multiplied by platformFontScale(). From brandSize on, each size is
/// followed by its letter tracking, a plain factor that is never scaled.
struct Typography
{
    float baseSize;
    float smallSize;
    float tinySize;
    float largeSize;
    float displaySize;
    float brandSize; ///< header brand text
    float brandTracking;
    float titleSize; ///< header title
    float titleTracking;
    float subtitleSize; ///< header subtitle line
    float subtitleTracking;
    float presetNameSize; ///< preset name in the preset selector strip
    float presetNameTracking;
    float buttonLabelSize; ///< A/B slot letters and separator
    float buttonLabelTracking;
    float headingSize; ///< preset browser section headings
    float headingTracking;
    float sectionTitleSize;
    float sectionTitleTracking;
    float labelSize;
    float labelTracking;
    float valueSize;
    float valueTracking;
    float tableTextSize; ///< preset browser table rows, inspector and preview texts
    float tableTextTracking;
    float captionSize;
    float captionTracking;
    float popupTextSize; ///< preset browser popup texts
    float popupTextTracking;
    float tooltipSize;
    float tooltipTracking;
    float meterScaleSize;
    float meterScaleTracking;
    float badgeSize;
    float badgeTracking;
    float monoValueSize;
    float monoValueTracking;
    float footerTextSize; ///< footer version label
    float footerTextTracking;
};

} // namespace tarvesh::ui_pro::style
