#pragma once

// Readable GoogleTest output for JUCE values (found by argument-dependent lookup).

#include <juce_graphics/juce_graphics.h>

#include <ostream>

namespace juce
{

inline void PrintTo(const Colour& colour, std::ostream* os)
{
    *os << "0x" << colour.toDisplayString(true).toLowerCase();
}

/// Lets a failure message stream a colour: EXPECT_TRUE(...) << pixel.
inline std::ostream& operator<<(std::ostream& os, const Colour& colour)
{
    PrintTo(colour, &os);
    return os;
}

template <typename ValueType>
void PrintTo(const Rectangle<ValueType>& rectangle, std::ostream* os)
{
    *os << "{" << rectangle.getX() << ", " << rectangle.getY() << ", " << rectangle.getWidth() << ", "
        << rectangle.getHeight() << "}";
}

template <typename ValueType>
void PrintTo(const Point<ValueType>& point, std::ostream* os)
{
    *os << "(" << point.getX() << ", " << point.getY() << ")";
}

inline void PrintTo(const String& text, std::ostream* os)
{
    *os << '"' << text << '"';
}

} // namespace juce
