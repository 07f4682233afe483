#pragma once

namespace tarvesh::ui_pro::style
{

/// Stroke widths in canvas pixels (never font-scaled).
struct Borders
{
    float thin; ///< outline of every tile and header button
    float regular;
    float strong;
};

} // namespace tarvesh::ui_pro::style
