#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarvesh::ui_pro
{

/// Parses the text of an XML file that anything on the user's system may have written, accepting
/// only what a file written by juce::XmlElement holds: one root element with attributes and child
/// elements, whitespace between them, comments and processing instructions. Refused (null) are a
/// DOCTYPE or ENTITY declaration anywhere (entities can pull other files in), elements nested
/// deeper than maxElementDepth (the parser recurses once per level), character data other than
/// whitespace (a value tree cannot keep it), references other than the five predefined entities
/// and character references of a valid character, unclosed or mismatched tags, a second root, and
/// anything the parser itself rejects. Pure function of the text; any thread.
std::unique_ptr<juce::XmlElement> parseBoundedXml(const juce::String& text, int maxElementDepth);

} // namespace tarvesh::ui_pro
