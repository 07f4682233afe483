#pragma once

namespace tarvesh::ui_pro::style
{

/// Factor applied to design font sizes on this platform (1.5). Sheet font sizes already carry it;
/// literal font heights in controls are multiplied by it where they are drawn. Any thread.
float platformFontScale();

/// Factor applied to design pixel sizes on this platform (1.0). Any thread.
float platformUiScale();

} // namespace tarvesh::ui_pro::style
