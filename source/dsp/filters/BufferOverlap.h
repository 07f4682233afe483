#pragma once

#include <cstdint>

namespace tarvesh::filters
{
/// True when the ranges of n floats that start at a and b share an element; false for a null
/// pointer or n <= 0. Compares addresses as integers, so unrelated buffers are fine. Any thread.
inline bool rangesOverlap(const float* a, const float* b, int n) noexcept
{
    if (a == nullptr || b == nullptr || n <= 0)
        return false;
    const auto begin0 = reinterpret_cast<std::uintptr_t>(a);
    const auto begin1 = reinterpret_cast<std::uintptr_t>(b);
    const auto bytes = static_cast<std::uintptr_t>(n) * sizeof(float);
    return begin0 < begin1 + bytes && begin1 < begin0 + bytes;
}
} // namespace tarvesh::filters
