#pragma once

#include <array>

namespace tarvesh::constants::filters::sidechainhighpassselector
{
/// High-pass cutoff in Hz for each selection code (0 means off).
inline constexpr std::array<float, 9> kCutoffHzByCode{ 0.0f,   30.0f,  45.0f,  60.0f, 90.0f,
                                                       120.0f, 180.0f, 240.0f, 320.0f };
} // namespace tarvesh::constants::filters::sidechainhighpassselector
