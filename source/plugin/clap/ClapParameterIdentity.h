#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How a host parameter appears in CLAP: its numeric id and the module path that groups it.
// Both derive from the parameter's string id alone, so they never depend on parameter order.
namespace tarvesh::dunmeresaucebuscomp::clap
{
/// The CLAP id of a parameter: the 32-bit FNV-1a hash of its string id. Hosts store it in
/// their sessions, so this function must never change. Any thread.
constexpr std::uint32_t clapParameterId(std::string_view parameterId) noexcept
{
    std::uint32_t hash = 2166136261u;
    for (const char c : parameterId)
    {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

/// The module path of a parameter from its dotted id ("prefix.group.name"): "Global" for an
/// id without a group, "Lane A/Low" for band groups "band_<band>_<lane>", "Bands" for shared
/// band switches "band_<band>", "Crossovers" for "crossover_<lane>", else the group's words
/// capitalised. Message thread (allocates).
std::string clapParameterModulePath(std::string_view parameterId);
} // namespace tarvesh::dunmeresaucebuscomp::clap
