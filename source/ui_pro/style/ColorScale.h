#pragma once

#include <array>
#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// The accent scale: one colour per accent role, indexed by the role's number.
struct ColorScale
{
    static constexpr int kSize = 31;

    std::array<juce::Colour, kSize> colours;
};

} // namespace tarvesh::ui_pro::style
