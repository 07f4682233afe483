#pragma once

namespace tarvesh::ui_pro::style
{

/// Margins and gaps in canvas pixels.
struct Spacing
{
    int outerMargin;  ///< outer margin of the editor shell
    int headerInsetX; ///< left and right inset of the header bar's content
    int headerInsetY; ///< top and bottom inset of the header bar's content
    int panelPadding;
    int panelGap;
    int sectionGap;
    int groupGap;
    int controlGap;
    int rowGap;
    int columnGap;
    int labelGap;
    int iconGap;
    int tileGap;
    int headerGap;
    int footerGap;
    int chartPadding;
    int chartGap;
    int meterGap;
    int knobGap;
    int buttonGap;
    int popupPadding;
    int popupGap;
    int popupMargin;
    int listIndent;
    int tooltipPadding;
    int xs;
    int sm;
    int md;
    int lg;
};

} // namespace tarvesh::ui_pro::style
