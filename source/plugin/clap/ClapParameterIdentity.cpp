/*
 * Derives the module path that groups a parameter in the host from its dotted string id. The first
 * segment is skipped, and the second segment picks the path. Two helpers reshape a segment's
 * words: titleCase for group and band names, upperCase for lanes.
 */
#include "plugin/clap/ClapParameterIdentity.h"

#include <cctype>

namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
// "low_mid" -> "Low Mid": each word capitalised, underscores as blanks.
std::string titleCase(std::string_view words)
{
    std::string out;
    bool startOfWord = true;
    for (const char c : words)
    {
        if (c == '_')
        {
            out.push_back(' ');
            startOfWord = true;
            // Each underscore becomes one blank, so "a__b" gives "A  B" with two blanks. Only the
            // first letter of each word is changed; the rest keep their case.
            continue;
        }
        out.push_back(startOfWord ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
        startOfWord = false;
    }
    return out;
}

std::string upperCase(std::string_view text)
{
    std::string out;
    for (const char c : text)
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return out;
}
} // namespace

std::string clapParameterModulePath(std::string_view parameterId)
{
    // The first segment names the product and says nothing about grouping.
    const auto firstDot = parameterId.find('.');
    const std::string_view rest = firstDot == std::string_view::npos ? parameterId : parameterId.substr(firstDot + 1);
    const auto groupEnd = rest.find('.');
    // "x.gain" has no second dot and "x..gain" an empty group, so both are grouped under "Global";
    // an id with no dot at all is read whole as the rest.
    if (groupEnd == std::string_view::npos || groupEnd == 0)
        return "Global";

    const std::string_view group = rest.substr(0, groupEnd);
    constexpr std::string_view bandPrefix = "band_";
    constexpr std::string_view crossoverPrefix = "crossover_";

    if (group.starts_with(bandPrefix))
    {
        const std::string_view bandAndLane = group.substr(bandPrefix.size());
        // The first underscore splits band from lane: "band_low_a" gives band "low" and lane "a",
        // so the path is "Lane A/Low", while "band_low_mid_a" gives "Lane MID_A/Low".
        const auto laneSeparator = bandAndLane.find('_');
        if (laneSeparator == std::string_view::npos)
            return "Bands";
        return "Lane " + upperCase(bandAndLane.substr(laneSeparator + 1)) + "/"
             + titleCase(bandAndLane.substr(0, laneSeparator));
    }
    if (group.starts_with(crossoverPrefix))
        return "Crossovers";
    return titleCase(group);
}
} // namespace tarvesh::dunmeresaucebuscomp::clap
