// The embedded product manifest and the texts the editor reads from it.
#include "plugin/editor/VrelManifest.h"

#include "parameters/VrelProductId.h"
#include "parameters/VrelVendorUrl.h"
#include "plugin/JuceText.h"

#include <VrelData.h>
#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
juce::String embeddedText()
{
    // The resource bytes are decoded as UTF-8 using their stated size, so nothing depends on a
    // terminator.
    return juce::String::fromUTF8(VrelData::manifest_json, VrelData::manifest_jsonSize);
}

std::vector<juce::String> fieldsOf(const ManifestStrings& strings)
{
    // The six fields come in a fixed order, so whole ManifestStrings values compare as one vector,
    // and defaults[i] below refers to the i-th of them.
    return { strings.name,       strings.tagline,       strings.version,
             strings.websiteUrl, strings.quickStartUrl, strings.userManualUrl };
}

TEST(VrelManifestTest, IsAnEmbeddedResourceOf611Bytes)
{
    // The size is checked both through the compiled constant and through the lookup by name. An
    // unknown name gives nullptr and sets size to 0.
    EXPECT_EQ(VrelData::manifest_jsonSize, 611);
    int size = 0;
    EXPECT_EQ(VrelData::getNamedResource("manifest_json", size), VrelData::manifest_json);
    EXPECT_EQ(size, 611);
    EXPECT_STREQ(VrelData::getNamedResourceOriginalFilename("manifest_json"), "manifest.json");
    EXPECT_EQ(VrelData::getNamedResource("nothing", size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST(VrelManifestTest, HoldsEveryKeyWithTheProductsIdentifierAndVendorLinks)
{
    const auto root = juce::JSON::parse(embeddedText());
    ASSERT_TRUE(root.isObject());
    const auto vendorUrl = detail::toJuceString(kVrelVendorUrl);
    struct Case
    {
        const char* object;
        const char* key;
        // An empty expected value only requires the field to hold some non-empty text.
        juce::String expected; ///< empty: any text
    };
    const Case cases[] = {
        { "plugin", "id", detail::toJuceString(kVrelProductId) },
        { "plugin", "name", "KestovaBusComp" },
        { "plugin", "version", "1.0.0" },
        { "plugin", "tagline", {} },
        { "branding", "companyName", "Tarvesh" },
        { "branding", "companyUrl", vendorUrl },
        { "branding", "copyright", {} },
        { "resources", "websiteUrl", vendorUrl },
        { "resources", "quickStartUrl", {} },
        { "resources", "userManualUrl", {} },
        { "resources", "supportUrl", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.object) + "." + c.key);
        // The value is looked up along the path object, then key.
        const auto value = manifestStringValue(root, { c.object, c.key });
        EXPECT_TRUE(value.isNotEmpty());
        if (c.expected.isNotEmpty())
        {
            EXPECT_EQ(value, c.expected);
        }
    }
    EXPECT_TRUE(manifestStringValue(root, { "resources", "supportUrl" }).startsWith("mailto:"));
}

TEST(VrelManifestTest, TheCompiledDefaultsEqualTheEmbeddedValues)
{
    // The compiled defaults must equal what parsing the embedded text yields, and
    // manifestStrings() must return those same values.
    EXPECT_EQ(fieldsOf(manifestStringsFromJson(embeddedText())), fieldsOf(defaultManifestStrings()));
    EXPECT_EQ(fieldsOf(manifestStrings()), fieldsOf(defaultManifestStrings()));
    EXPECT_EQ(manifestStrings().version, "1.0.0");
}

TEST(VrelManifestTest, AValueMissingEmptyOrBelowANonObjectKeepsItsDefault)
{
    const auto defaults = fieldsOf(defaultManifestStrings());
    struct Case
    {
        const char* name;
        const char* json;
        std::vector<juce::String> expected;
    };
    // Text that is not JSON, or a top level that is not an object, leaves every field at its
    // default. A plugin entry that is a string keeps the plugin fields at their defaults, but the
    // resources are still read and trimmed. Empty or blank values keep their default, and a number
    // becomes its text.
    const Case cases[] = {
        { "not JSON", "{ plugin", defaults },
        { "not an object", "[1, 2]", defaults },
        { "plugin is a text; the links are still read",
          R"({"plugin": "KestovaBusComp", "resources": {"websiteUrl": "  https://a.example  ",
              "quickStartUrl": "https://a.example/q", "userManualUrl": "https://a.example/m"}})",
          { defaults[0], defaults[1], defaults[2], "https://a.example", "https://a.example/q",
            "https://a.example/m" } },
        { "empty and blank values", R"({"plugin": {"name": "", "tagline": "   ", "version": "2.0.0"}})",
          { defaults[0], defaults[1], "2.0.0", defaults[3], defaults[4], defaults[5] } },
        { "a number is read as its text", R"({"plugin": {"version": 3}})",
          { defaults[0], defaults[1], "3", defaults[3], defaults[4], defaults[5] } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fieldsOf(manifestStringsFromJson(c.json)), c.expected);
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
