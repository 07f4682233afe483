#pragma once

namespace tarvesh::constants::filters::linkwitzriley4crossover
{
/// Q of each second-order Butterworth section (1 / sqrt(2)); two in cascade make one
/// fourth-order Linkwitz-Riley side.
inline constexpr double kSectionQ = 0.7071067811865476;
} // namespace tarvesh::constants::filters::linkwitzriley4crossover
