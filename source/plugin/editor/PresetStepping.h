#pragma once

// Which program the previous and next buttons load. Pure functions.
namespace tarvesh::dunmeresaucebuscomp
{
/// The program before `current` among `count`: the last one from the first or from none
/// (`current` negative); -1 when there are no programs.
int previousProgramIndex(int current, int count) noexcept;

/// The program after `current` among `count`: the first one from the last or from none
/// (`current` negative); -1 when there are no programs.
int nextProgramIndex(int current, int count) noexcept;
} // namespace tarvesh::dunmeresaucebuscomp
