/*
 * Tests the helpers that turn a parameter value into display text with a row's number of decimals
 * and read a number back from typed text. A further test checks that both give the same results
 * when the process numeric locale uses a comma as the decimal mark.
 */
#include "parameters/VrelParameterText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
TEST(VrelParameterTextTest, FormatsWithTheRowsDecimals)
{
    struct Case
    {
        float value;
        std::uint32_t decimals;
        const char* text;
    };
    // The text carries a sign even when the value rounds to zero (-0.04 gives "-0.0"), and
    // rounding can carry into a new digit (99.96 gives "100.0"). Nine decimals still print as six.
    const Case cases[] = {
        { -18.0f, 1, "-18.0" },  { 2.5f, 1, "2.5" },         { 250.0f, 0, "250" },
        { 2500.0f, 0, "2500" },  { 40.5f, 0, "40.5" },       { 0.123456f, 3, "0.123" },
        { 1.0f, 9, "1.000000" }, { 123456.7f, 0, "123457" }, { -0.04f, 1, "-0.0" },
        { 99.96f, 1, "100.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatVrelParameterValue(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
    EXPECT_EQ(formatVrelParameterValue(std::numeric_limits<float>::quiet_NaN(), 1), "nan");
    EXPECT_EQ(formatVrelParameterValue(-std::numeric_limits<float>::infinity(), 1), "-inf");
}

TEST(VrelParameterTextTest, ParsesTheLeadingNumber)
{
    struct Case
    {
        const char* text;
        float value;
    };
    // Only a leading plain decimal number is read, after blanks. Trailing units are ignored, and
    // text before the number gives 0, as do "nan" and "inf". The exponent is not read ("1e3" gives
    // 1), and a comma ends the number.
    const Case cases[] = {
        { "12 dB", 12.0f }, { "  -7.25dB", -7.25f }, { "+3", 3.0f },  { ".5", 0.5f },  { "no number", 0.0f },
        { "", 0.0f },       { "dB 12", 0.0f },       { "nan", 0.0f }, { "inf", 0.0f }, { "1e3", 1.0f },
        { "4,5", 4.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(parseVrelParameterValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(VrelParameterTextTest, IgnoresTheProcessLocale)
{
    // The current numeric locale is saved so it can be restored after switching. The copy is taken
    // because a later setlocale call may overwrite the returned string.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(formatVrelParameterValue(2.5f, 1), "2.5");
    EXPECT_FLOAT_EQ(parseVrelParameterValue("2.5 dB"), 2.5f);
    // Restoring the saved locale keeps later tests in the locale they started with.
    std::setlocale(LC_NUMERIC, saved.c_str());
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
