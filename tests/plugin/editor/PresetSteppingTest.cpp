/*
 * Checks previousProgramIndex and nextProgramIndex against a table of cases. Stepping wraps at
 * both ends, and a current of -1 (no program) goes to the last program for previous and to the
 * first for next. With one program both directions stay on 0, and a count of zero or below gives
 * -1 both ways.
 */
#include "plugin/editor/PresetStepping.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
TEST(PresetSteppingTest, PreviousAndNextWrapAndStartFromNoProgram)
{
    struct Case
    {
        int current;
        int count;
        int previous;
        int next;
    };
    const Case cases[] = {
        { 0, 20, 19, 1 }, { 19, 20, 18, 0 }, { -1, 20, 19, 0 }, { 7, 20, 6, 8 },
        { 0, 1, 0, 0 },   { -1, 1, 0, 0 },   { 0, 0, -1, -1 },  { -1, -3, -1, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.count));
        EXPECT_EQ(previousProgramIndex(c.current, c.count), c.previous);
        EXPECT_EQ(nextProgramIndex(c.current, c.count), c.next);
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
