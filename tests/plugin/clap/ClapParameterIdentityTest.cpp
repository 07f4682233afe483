/*
 * Checks the CLAP parameter ids and module paths that are derived from each parameter's id text.
 * The schema is compared row by row with a golden text file, in schema order. The tests also check
 * that every schema id hashes to a distinct, valid CLAP id, and that the hash matches FNV-1a test
 * vectors. Last, they check how module paths follow from sample id shapes, including ones that
 * fall back to "Global".
 */
#include "plugin/clap/ClapParameterIdentity.h"

#include "parameters/VrelParameterSchema.h"

#include <clap/id.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
// One golden-file row: the hex CLAP id, the parameter id text, then the module path.
struct GoldenLine
{
    std::uint32_t id = 0;
    std::string parameterId;
    std::string modulePath;
};

std::vector<GoldenLine> readGolden()
{
    // The data directory macro is a string literal, so the compiler joins it with the file name.
    std::ifstream file(KBC_CLAP_TEST_DATA_DIR "/clap_parameter_ids.txt");
    EXPECT_TRUE(file.good());
    std::vector<GoldenLine> lines;
    for (std::string text; std::getline(file, text);)
    {
        // Blank lines and lines starting with '#' are skipped, so the file can carry notes without
        // shifting rows.
        if (text.empty() || text.front() == '#')
            continue;
        std::istringstream in(text);
        GoldenLine line;
        in >> std::hex >> line.id >> line.parameterId >> std::ws;
        // The path takes the rest of the line after the skipped whitespace, so paths with spaces
        // such as "Lane B/Mid" stay whole.
        std::getline(in, line.modulePath);
        lines.push_back(line);
    }
    return lines;
}

// Hosts save these ids in their sessions: a changed hash, a renamed id or a reordered row
// breaks this test before it breaks a user's project.
TEST(ClapParameterIdentity, MatchesTheGoldenList)
{
    const auto golden = readGolden();
    const auto schema = getVrelParameterSchema();
    // Sizes are checked first so that golden[i] below never reads past the end.
    ASSERT_EQ(golden.size(), schema.size());
    for (std::size_t i = 0; i < schema.size(); ++i)
    {
        SCOPED_TRACE(schema[i].id);
        EXPECT_EQ(golden[i].parameterId, schema[i].id);
        EXPECT_EQ(golden[i].id, clapParameterId(schema[i].id));
        EXPECT_EQ(golden[i].modulePath, clapParameterModulePath(schema[i].id));
    }
}

TEST(ClapParameterIdentity, IdsAreUniqueAndValid)
{
    std::set<std::uint32_t> seen;
    for (const auto& row : getVrelParameterSchema())
    {
        const std::uint32_t id = clapParameterId(row.id);
        EXPECT_NE(id, CLAP_INVALID_ID) << row.id;
        // set::insert gives false in .second when the id is already present, so two parameters
        // sharing a hash fail here.
        EXPECT_TRUE(seen.insert(id).second) << row.id << " collides";
    }
}

TEST(ClapParameterIdentity, IdIsTheFnv1aHashOfTheText)
{
    // Published FNV-1a 32-bit test vectors.
    static_assert(clapParameterId("") == 0x811c9dc5u);
    // These are static_asserts, so clapParameterId must work at compile time.
    static_assert(clapParameterId("a") == 0xe40c292cu);
    static_assert(clapParameterId("foobar") == 0xbf9cf968u);
    // Case changes the hash, so ids must match the schema's text exactly.
    EXPECT_NE(clapParameterId("vrel.ratio"), clapParameterId("vrel.ratiO"));
}

TEST(ClapParameterIdentity, ModulePathFollowsTheIdText)
{
    struct Case
    {
        const char* id;
        const char* path;
    };
    // "vrel.band_mid_b.attack" becomes "Lane B/Mid", while "plain" and the empty segment in
    // "vrel..odd" both fall back to "Global".
    for (const Case c : {
             Case{ "vrel.ratio", "Global" },
             Case{ "vrel.band_mid_b.attack", "Lane B/Mid" },
             Case{ "vrel.band_high_a.auto_gr", "Lane A/High" },
             Case{ "vrel.band_low.enable", "Bands" },
             Case{ "vrel.crossover_b.low_mid_hz", "Crossovers" },
             Case{ "test.lane_b.trim_db", "Lane B" },
             Case{ "plain", "Global" },
             Case{ "vrel..odd", "Global" },
         })
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(clapParameterModulePath(c.id), c.path);
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::clap
