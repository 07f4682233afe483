#pragma once

namespace tarvesh::ui_pro::style
{

/// General component sizes in canvas pixels.
struct Metrics
{
    int controlHeight;
    int compactControlHeight;
    int iconSize;
    int smallIconSize;
    int knobSize;
    int tileHeight;
    int meterThickness;
    int scrollbarThickness;
    int sidePanelWidth;
    int chartMinHeight;
    int headerHeight; ///< height of the editor shell's header
    int footerHeight; ///< height of the editor shell's footer
    int rowHeight;
    int tabHeight;
};

} // namespace tarvesh::ui_pro::style
