#include "ui_pro/style/PlatformScale.h"

#include "ui_pro/style/StyleSheet.h"

#include <gtest/gtest.h>

namespace tarvesh::ui_pro::style
{
namespace
{

TEST(PlatformScale, FontScaleIsOneAndAHalfAndUiScaleIsOne)
{
    EXPECT_FLOAT_EQ(platformFontScale(), 1.5f);
    EXPECT_FLOAT_EQ(platformUiScale(), 1.0f);
}

TEST(PlatformScale, SheetFontSizesCarryTheFontScale)
{
    // The knob title is 11 px at design size.
    EXPECT_FLOAT_EQ(knobControl().titleFontSize, 11.0f * platformFontScale());
}

} // namespace
} // namespace tarvesh::ui_pro::style
