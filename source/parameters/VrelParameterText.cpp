/*
 * Converts continuous parameter values to and from the host's text with std::to_chars and
 * std::from_chars, which never consult the process locale. Formatting caps the decimals at six.
 * Parsing skips leading blanks and one plus sign, and any failure or non-finite result gives 0.
 */
#include "parameters/VrelParameterText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
std::string formatVrelParameterValue(float value, std::uint32_t decimals)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0.0f ? "-inf" : "inf";

    const int precision = static_cast<int>(decimals > 6 ? 6 : decimals);
    std::array<char, 64> buffer{};
    // With zero decimals the general form uses six significant digits: 250.0f gives "250" and
    // 1234567.0f gives "1.23457e+06". The 64-byte buffer holds even the widest fixed form, about
    // 39 integer digits plus sign, point and six decimals.
    const auto result = precision == 0 ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                                       std::chars_format::general, 6)
                                       : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                                       std::chars_format::fixed, precision);
    return { buffer.data(), result.ptr };
}

float parseVrelParameterValue(std::string_view text) noexcept
{
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    if (start < text.size() && text[start] == '+') // from_chars takes no plus sign
        ++start;

    float value = 0.0f;
    const auto* first = text.data() + start;
    // The fixed format accepts no exponent, so "1e3" reads 1 and stops at 'e'. The unread rest is
    // ignored, so "12 dB" gives 12, while "dB" fails and returns 0.
    const auto result = std::from_chars(first, text.data() + text.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc{} || !std::isfinite(value))
        return 0.0f;
    return value;
}
} // namespace tarvesh::dunmeresaucebuscomp
