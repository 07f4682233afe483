/*
 * Returns fixed scale factors for this platform: fonts at 1.5, pixel sizes unchanged.
 */
#include "ui_pro/style/PlatformScale.h"

namespace tarvesh::ui_pro::style
{

float platformFontScale()
{
    return 1.5f;
}

float platformUiScale()
{
    return 1.0f;
}

} // namespace tarvesh::ui_pro::style
