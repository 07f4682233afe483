#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

// Inputs for bit-identity tests of fast arithmetic: the special values and a sweep over the
// bit patterns of every float range (both signs, subnormals, huge values, infinities, NaNs).
namespace tarvesh::test_support
{
/// Zeros, infinities, NaNs, the smallest and largest subnormals and normals, one, the values
/// next to one, then every stride-th bit pattern of the whole 32-bit range.
inline std::vector<float> floatSweep(std::uint32_t stride)
{
    using L = std::numeric_limits<float>;
    std::vector<float> v{ 0.0f,
                          -0.0f,
                          L::infinity(),
                          -L::infinity(),
                          L::quiet_NaN(),
                          -L::quiet_NaN(),
                          L::denorm_min(),
                          -L::denorm_min(),
                          std::bit_cast<float>(0x007fffffu),
                          L::min(),
                          -L::min(),
                          L::max(),
                          -L::max(),
                          1.0f,
                          -1.0f,
                          std::bit_cast<float>(0x3f7fffffu),
                          std::bit_cast<float>(0x3f800001u),
                          1.0e30f,
                          -1.0e30f };
    for (std::uint64_t bits = 0; bits <= 0xffffffffull; bits += stride)
        v.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    return v;
}

/// The bit pattern of a float.
inline std::uint32_t bits(float x)
{
    return std::bit_cast<std::uint32_t>(x);
}

/// True when two floats have the same bit pattern (NaN payloads and zero signs included).
inline bool sameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
} // namespace tarvesh::test_support
