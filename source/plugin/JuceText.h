#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace tarvesh::dunmeresaucebuscomp::detail
{
/// A JUCE string holding the UTF-8 bytes of `text`. Allocates; never on the audio thread.
inline juce::String toJuceString(std::string_view text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

/// A view of the UTF-8 bytes of a JUCE string; valid while the string lives and is unchanged.
/// Does not allocate (JUCE keeps its strings as UTF-8 on this platform).
inline std::string_view toStringView(const juce::String& text) noexcept
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}
} // namespace tarvesh::dunmeresaucebuscomp::detail
