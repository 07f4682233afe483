#pragma once

namespace tarvesh::ui_pro::style
{

/// Corner radii in canvas pixels.
struct Radii
{
    int large;
    int medium;  ///< preset browser popup frame
    int small;
    int control; ///< popup menus and the preset selector strip
    int tiny;
};

} // namespace tarvesh::ui_pro::style
