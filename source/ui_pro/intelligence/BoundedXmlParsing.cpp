#include "ui_pro/intelligence/BoundedXmlParsing.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace tarvesh::ui_pro
{
namespace
{

bool isSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// The ASCII characters JUCE's parser takes into tag and attribute names. A byte outside ASCII
/// is no name character here, so a name with one is refused rather than read differently.
bool isNameCharacter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

char asciiLowerCase(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int digitValue(char c, bool hexadecimal) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hexadecimal && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hexadecimal && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// Walks the text's bytes the way juce::XmlDocument walks its characters, and accepts the text
/// only when every construct is one the parser reads in the same way: then the open elements
/// counted here are exactly the levels the parser descends. Everything else is refused rather
/// than guessed at, so no text can make the parser go deeper than the scanner saw.
class StructureScanner
{
public:
    StructureScanner(const juce::String& text, int maxElementDepth)
        : position(text.toRawUTF8()), end(position + text.getNumBytesAsUTF8()), maxDepth(maxElementDepth)
    {
    }

    bool accepts()
    {
        while (position < end)
        {
            if (*position != '<')
            {
                // Only whitespace lies between elements in the files the library accepts.
                if (! isSpace(*position))
                    return false;
                ++position;
                continue;
            }
            if (startsWith("<!--"))
            {
                position += 4;
                if (! skipPast("-->"))
                    return false;
            }
            else if (startsWith("<?"))
            {
                position += 2;
                if (! skipPast("?>"))
                    return false;
            }
            else if (startsWith("</"))
            {
                if (! readClosingTag())
                    return false;
            }
            else if (startsWith("<!"))
            {
                return false; // declarations and CDATA
            }
            else if (! readOpeningTag())
            {
                return false;
            }
        }
        return rootSeen && openElements.empty();
    }

private:
    bool startsWith(std::string_view prefix) const
    {
        return static_cast<size_t>(end - position) >= prefix.size() &&
               std::memcmp(position, prefix.data(), prefix.size()) == 0;
    }

    bool startsWithIgnoringCase(std::string_view prefix) const
    {
        if (static_cast<size_t>(end - position) < prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (asciiLowerCase(position[i]) != prefix[i])
                return false;
        return true;
    }

    bool skipPast(std::string_view terminator)
    {
        const auto* found = std::search(position, end, terminator.begin(), terminator.end());
        if (found == end)
            return false;
        position = found + terminator.size();
        return true;
    }

    void skipSpaces()
    {
        while (position < end && isSpace(*position))
            ++position;
    }

    std::string_view readName()
    {
        const auto* start = position;
        while (position < end && isNameCharacter(*position))
            ++position;
        return { start, static_cast<size_t>(position - start) };
    }

    bool readOpeningTag()
    {
        if (rootSeen && openElements.empty())
            return false; // a second root, which the parser would silently drop
        ++position;
        const auto name = readName();
        if (name.empty())
            return false;

        for (;;)
        {
            skipSpaces();
            if (position >= end)
                return false;
            if (startsWith("/>"))
            {
                position += 2;
                rootSeen = true;
                return true;
            }
            if (*position == '>')
            {
                ++position;
                if (static_cast<int>(openElements.size()) >= maxDepth)
                    return false;
                openElements.push_back(name);
                rootSeen = true;
                return true;
            }
            if (readName().empty())
                return false;
            skipSpaces();
            if (position >= end || *position != '=')
                return false;
            ++position;
            skipSpaces();
            if (! readQuotedValue())
                return false;
        }
    }

    bool readClosingTag()
    {
        position += 2;
        const auto name = readName();
        skipSpaces();
        if (position >= end || *position != '>')
            return false;
        ++position;
        if (openElements.empty() || openElements.back() != name)
            return false;
        openElements.pop_back();
        return true;
    }

    bool readQuotedValue()
    {
        if (position >= end || (*position != '"' && *position != '\''))
            return false;
        const char quote = *position++;
        while (position < end)
        {
            if (*position == quote)
            {
                ++position;
                return true;
            }
            if (*position == '&')
            {
                if (! readReference())
                    return false;
                continue;
            }
            ++position;
        }
        return false;
    }

    /// One reference after '&': a predefined entity (the parser ignores its case) or a character
    /// reference of a valid character. The parser would look any other name up in a DTD, or read
    /// a malformed character reference past the closing quote.
    bool readReference()
    {
        ++position;
        for (const std::string_view entity : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (startsWithIgnoringCase(entity))
            {
                position += entity.size();
                return true;
            }

        if (position >= end || *position != '#')
            return false;
        ++position;
        const bool hexadecimal = position < end && (*position == 'x' || *position == 'X');
        if (hexadecimal)
            ++position;

        const int maxDigits = hexadecimal ? 6 : 7; // enough for U+10FFFF
        int digits = 0;
        juce::uint32 code = 0;
        while (position < end && *position != ';')
        {
            const int value = digitValue(*position, hexadecimal);
            if (value < 0 || ++digits > maxDigits)
                return false;
            code = code * (hexadecimal ? 16u : 10u) + static_cast<juce::uint32>(value);
            ++position;
        }
        if (position >= end || digits == 0)
            return false;
        ++position; // ';'
        const bool surrogate = code >= 0xd800 && code <= 0xdfff;
        return code != 0 && code <= 0x10ffff && ! surrogate;
    }

    const char* position;
    const char* const end;
    const int maxDepth;
    std::vector<std::string_view> openElements;
    bool rootSeen = false;
};

} // namespace

std::unique_ptr<juce::XmlElement> parseBoundedXml(const juce::String& text, int maxElementDepth)
{
    if (text.containsIgnoreCase("<!DOCTYPE") || text.containsIgnoreCase("<!ENTITY"))
        return nullptr;
    if (! StructureScanner(text, maxElementDepth).accepts())
        return nullptr;
    return juce::parseXML(text);
}

} // namespace tarvesh::ui_pro
