/*
 * Tests parseBoundedXml, which returns an element tree for text it accepts and nullptr for text it
 * refuses, given a limit on element nesting. One test feeds it what juce::XmlElement writes and
 * requires an equivalent tree back. The others list texts that must parse and texts that must be
 * refused: doctypes, text content, CDATA, bad references, malformed markup, and nesting past the
 * limit, including nesting behind markup inside values. Every call uses the same limit, kDepth.
 */
#include "ui_pro/intelligence/BoundedXmlParsing.h"

#include <gtest/gtest.h>

namespace tarvesh::ui_pro
{
namespace
{

// A tree exactly this deep is accepted, and one level more is refused.
constexpr int kDepth = 32;

/// count copies of the text one after another.
juce::String repeated(const juce::String& text, int count)
{
    return juce::String::repeatedString(text, count);
}

/// count elements "e", each inside the one before.
juce::String nested(int count)
{
    // nested(3) gives "<e><e><e></e></e></e>", three levels deep.
    return repeated("<e>", count) + repeated("</e>", count);
}

TEST(BoundedXmlParsing, AcceptsWhatTheXmlWriterWrites)
{
    juce::XmlElement root("tarveshGrProfiles");
    root.setAttribute("version", 1);
    auto* entry = root.createNewChildElement("grProfile");
    entry->setAttribute("id", "user_a_1");
    // The value mixes markup characters, both quote kinds, a tab, a newline and a non-ASCII
    // character. The writer must escape all of these, and the parser must decode them back to the
    // same value.
    entry->setAttribute("name", juce::String(juce::CharPointer_UTF8("<b>\"Bob's\" & Co</b>\tTab\n\xc3\xa9")));
    entry->setAttribute("rmsMinDb", 2.5);

    const auto parsed = parseBoundedXml(root.toString(), kDepth);
    ASSERT_NE(parsed, nullptr);
    // Passing false makes attribute order count, so the parse must keep attributes in the order
    // written.
    EXPECT_TRUE(parsed->isEquivalentTo(&root, false));
}

TEST(BoundedXmlParsing, AcceptsTheHarmlessRestOfXml)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    const Case cases[] {
        { "no declaration", "<r/>" },
        { "comments and instructions around and inside",
          "<?xml version=\"1.0\"?>\n<!-- a -->\n<r a='1'>\n  <!-- <c> -->\n  <?pi x?>\n  <c/>\n</r>\n<!-- end -->" },
        { "references of every accepted kind", "<r a=\"&amp;&LT;&gt;&quot;&apos;&#65;&#x42;&#X10FFFF;\"/>" },
        { "markup characters inside values", "<r a=\"</r>\" b='/>' c=\"<r>\"/>" },
        { "closing tag with a space", "<r><c></c ></r>" },
        { "exactly the depth limit", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A null text marks the case built at run time, since nested() yields a juce::String
        // rather than a literal.
        const juce::String text = c.text != nullptr ? juce::String(c.text) : nested(kDepth);
        EXPECT_NE(parseBoundedXml(text, kDepth), nullptr);
    }
}

TEST(BoundedXmlParsing, RefusesWhatCouldHurtTheParserOrBeLostOnRewrite)
{
    struct Case
    {
        const char* name;
        // The field is a juce::String so that generated texts and UTF-8 names fit in the table.
        juce::String text;
    };
    const Case cases[] {
        { "empty", "" },
        { "doctype", "<!DOCTYPE r SYSTEM \"/etc/hostname\"><r/>" },
        { "doctype in lower case", "<!doctype r><r/>" },
        { "entity declaration in a comment", "<!-- <!ENTITY x \"y\"> --><r/>" },
        { "one level too deep", nested(kDepth + 1) },
        { "far too deep", nested(200000) },
        { "far too deep behind closing tags inside values", repeated("<e a=\"</e>\">", 100000) },
        { "far too deep behind closing tags inside values, quoted once", repeated("<e a='</e>'>", 100000) },
        { "far too deep behind a stray quote", "<r b\">" + repeated("<e>", 100000) },
        { "far too deep behind entity markup", "<r>" + repeated("<e>&</x>;", 100000) },
        { "text content", "<r>text</r>" },
        { "CDATA", "<r><![CDATA[x]]></r>" },
        { "unknown entity", "<r a=\"&foo;\"/>" },
        { "entity without semicolon", "<r a=\"&amp\"/>" },
        { "character reference 0", "<r a=\"&#0;\"/>" },
        { "character reference beyond Unicode", "<r a=\"&#x110000;\"/>" },
        { "surrogate character reference", "<r a=\"&#xD800;\"/>" },
        { "character reference without digits", "<r a=\"&#;\"/>" },
        { "character reference with letters", "<r a=\"&#12ab;\"/>" },
        { "unclosed root", "<r><c/>" },
        { "truncated inside a tag", "<r><c a=\"1" },
        { "truncated inside the closing tag", "<r><c/></r" },
        { "mismatched closing tag", "<r><c></d></r>" },
        { "closing tag first", "</r><r/>" },
        { "two roots", "<r/><s/>" },
        { "text after the root", "<r/>x" },
        { "unterminated comment", "<r/><!-- x" },
        { "attribute without a value", "<r a/>" },
        { "unquoted attribute value", "<r a=1/>" },
        { "space after the opening bracket", "< r/>" },
        { "name outside ASCII", juce::String(juce::CharPointer_UTF8("<r\xc3\xa9/>")) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The long cases hold 100000 or 200000 levels. They must be refused even where "</e>" sits
        // inside attribute values, or where a stray quote or entity markup comes before the
        // nesting.
        EXPECT_EQ(parseBoundedXml(c.text, kDepth), nullptr);
    }
}

} // namespace
} // namespace tarvesh::ui_pro
