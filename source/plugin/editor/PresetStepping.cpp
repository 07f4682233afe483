/*
 * Wraps stepping around both ends: with count 3, previous of 0 gives 2, and next of 2 gives (2 +
 * 1) % 3 = 0.
 */
#include "plugin/editor/PresetStepping.h"

namespace tarvesh::dunmeresaucebuscomp
{
int previousProgramIndex(int current, int count) noexcept
{
    if (count <= 0)
        return -1;
    if (current <= 0)
        return count - 1;
    return current - 1;
}

int nextProgramIndex(int current, int count) noexcept
{
    if (count <= 0)
        return -1;
    if (current < 0)
        return 0;
    return (current + 1) % count;
}
} // namespace tarvesh::dunmeresaucebuscomp
