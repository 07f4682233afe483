#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The host's text form of continuous parameter values. Locale-independent: the decimal
// separator is always a point, whatever the process locale says.
namespace tarvesh::dunmeresaucebuscomp
{
/// The value with exactly `decimals` digits after the point (clamped to 0..6); with 0 decimals
/// the general form with at most six significant digits and no trailing point (250 reads
/// "250"). A non-finite value gives "nan", "inf" or "-inf". Allocates; message thread.
std::string formatVrelParameterValue(float value, std::uint32_t decimals);

/// The leading decimal number of a typed text ("12 dB" gives 12), after leading blanks; a text
/// that does not start with a number gives 0. Never returns a non-finite value. Any thread.
float parseVrelParameterValue(std::string_view text) noexcept;
} // namespace tarvesh::dunmeresaucebuscomp
