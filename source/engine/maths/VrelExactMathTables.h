/*
 * Holds the constant tables behind VrelExactMath's double approximations of e^x and 20 log10 x.
 * expApproximation and exp2TableScale2 read the 32 exp2 entries at index k & 31 and add k << 47 to
 * the entry's bits. Because 47 + 5 = 52, the quotient k / 32 lands in the double's exponent field,
 * while the entry's subtracted j << 47 cancels the remainder's share. For k = 33, entry 1 plus 33
 * << 47 is the bits of 2^(1/32) plus 1 << 52, which is 2^(33/32). decibelsApproximation picks one
 * of the 64 log entries from bits 17..22 of a float's bits minus 0x3f330000, so each interval
 * spans 2^17 float units.
 */
#pragma once

#include <array>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp::detail
{
/// Bits of 2^(j / 32) (rounded to double) minus j << 47, so that adding k << 47 for
/// k = 32 q + j gives the bits of 2^(k / 32).
inline constexpr std::array<std::uint64_t, 32> kExactMathExp2Table{ {
    0x3ff0000000000000ull, 0x3fefd9b0d3158574ull, 0x3fefb5586cf9890full, 0x3fef9301d0125b51ull,
    0x3fef72b83c7d517bull, 0x3fef54873168b9aaull, 0x3fef387a6e756238ull, 0x3fef1e9df51fdee1ull,
    0x3fef06fe0a31b715ull, 0x3feef1a7373aa9cbull, 0x3feedea64c123422ull, 0x3feece086061892dull,
    0x3feebfdad5362a27ull, 0x3feeb42b569d4f82ull, 0x3feeab07dd485429ull, 0x3feea47eb03a5585ull,
    0x3feea09e667f3bcdull, 0x3fee9f75e8ec5f74ull, 0x3feea11473eb0187ull, 0x3feea589994cce13ull,
    0x3feeace5422aa0dbull, 0x3feeb737b0cdc5e5ull, 0x3feec49182a3f090ull, 0x3feed503b23e255dull,
    0x3feee89f995ad3adull, 0x3feeff76f2fb5e47ull, 0x3fef199bdd85529cull, 0x3fef3720dcef9069ull,
    0x3fef5818dcfba487ull, 0x3fef7c97337b9b5full, 0x3fefa4afa2a490daull, 0x3fefd0765b6e4540ull,
} };

/// One interval of the logarithm's argument: 1 / c rounded to 28 bits (so that a float times it
/// is exact in double) and 20 log10 c of that rounded value.
struct ExactMathLogEntry
{
    // decibelsApproximation multiplies this by z, the argument's significand moved into this
    // interval, to get r = z times inverseCentre minus 1. A float has 24 significant bits and this
    // value 28, so the product needs at most 52 bits. It fits in a double's 53 without rounding,
    // which keeps r's error out of the series.
    double inverseCentre;
    // decibelsApproximation adds this to decibelsOfOnePlus(r). Since 1 + r = z times
    // inverseCentre, the sum is 20 log10 z only if this holds 20 log10(1 / inverseCentre). The
    // entry whose inverseCentre is exactly 1 therefore holds 0, and arguments near 1 add no table
    // rounding.
    double centreDecibels;
};

/// 64 intervals of width 2^17 float units starting at 0x3f330000; interval 38 is centred on 1
/// and uses c = 1 exactly, so arguments near 1 keep their full relative accuracy.
inline constexpr std::array<ExactMathLogEntry, 64> kExactMathLogTable{ {
    { 0x1.6c16c16p+0, -0x1.8798c11090505p+1 },
    { 0x1.6816816p+0, -0x1.7b4fc22a2959p+1 },
    { 0x1.642c85ap+0, -0x1.6f2922cae11b4p+1 },
    { 0x1.605816p+0, -0x1.632423e953e28p+1 },
    { 0x1.5c9882cp+0, -0x1.57400e4fc4b49p+1 },
    { 0x1.58ed23p+0, -0x1.4b7c2eeff111p+1 },
    { 0x1.5555556p+0, -0x1.3fd7d9d81b0ap+1 },
    { 0x1.51d07eap+0, -0x1.345266b6d5652p+1 },
    { 0x1.4e5e0a8p+0, -0x1.28eb349570a7ep+1 },
    { 0x1.4afd6ap+0, -0x1.1da1a4f19ffdcp+1 },
    { 0x1.47ae148p+0, -0x1.1275203fcc9bcp+1 },
    { 0x1.446f866p+0, -0x1.0765121962045p+1 },
    { 0x1.4141414p+0, -0x1.f8e1d58b054b8p+0 },
    { 0x1.3e22cbcp+0, -0x1.e3303e235d674p+0 },
    { 0x1.3b13b14p+0, -0x1.cdb4503efff58p+0 },
    { 0x1.3813814p+0, -0x1.b86d03a2b3c8dp+0 },
    { 0x1.3521cfcp+0, -0x1.a35959623760cp+0 },
    { 0x1.323e34ap+0, -0x1.8e7858957e55ap+0 },
    { 0x1.2f684bep+0, -0x1.79c91139c3f17p+0 },
    { 0x1.2c9fb4ep+0, -0x1.654a97ca4f144p+0 },
    { 0x1.29e412ap+0, -0x1.50fc0804eb753p+0 },
    { 0x1.27350b8p+0, -0x1.3cdc840722415p+0 },
    { 0x1.2492492p+0, -0x1.28eb3447445dbp+0 },
    { 0x1.21fb782p+0, -0x1.1527468d94642p+0 },
    { 0x1.1f7047ep+0, -0x1.018fecd5c719p+0 },
    { 0x1.1cf06aep+0, -0x1.dc48c1f2a5e8bp-1 },
    { 0x1.1a7b962p+0, -0x1.b5c7c147b8bbbp-1 },
    { 0x1.1811812p+0, -0x1.8f9b5bfdae7ecp-1 },
    { 0x1.15b1e6p+0, -0x1.69c222bea890fp-1 },
    { 0x1.135c812p+0, -0x1.443aadf21ac25p-1 },
    { 0x1.1111112p+0, -0x1.1f039ef3abf38p-1 },
    { 0x1.0ecf56cp+0, -0x1.f4373e7fd2ac1p-2 },
    { 0x1.0c9715p+0, -0x1.ab02c75b80b1fp-2 },
    { 0x1.0a6810ap+0, -0x1.62674aac3c9p-2 },
    { 0x1.0842108p+0, -0x1.1a62519fb9932p-2 },
    { 0x1.0624dd2p+0, -0x1.a5e2db91fa8afp-3 },
    { 0x1.041041p+0, -0x1.18248f5707f47p-3 },
    { 0x1.0204082p+0, -0x1.170a3ef7a93a2p-4 },
    { 0x1p+0, 0.0 },
    { 0x1.f81f82p-1, 0x1.13cca15bed5bcp-3 },
    { 0x1.f07c1fp-1, 0x1.11b1a61de5931p-2 },
    { 0x1.e9131acp-1, 0x1.9772330687c0ap-2 },
    { 0x1.e1e1e1ep-1, 0x1.0d9bbbbf68299p-1 },
    { 0x1.dae6076p-1, 0x1.4e88218e5ed8dp-1 },
    { 0x1.d41d41ep-1, 0x1.8e855f900b2eep-1 },
    { 0x1.cd8568ap-1, 0x1.cd9a4099c68adp-1 },
    { 0x1.c71c71cp-1, 0x1.05e6a27f21b9p+0 },
    { 0x1.c0e0704p-1, 0x1.249252b80699fp+0 },
    { 0x1.bacf914p-1, 0x1.42d32f63971efp+0 },
    { 0x1.b4e81b4p-1, 0x1.60ac15b41660ap+0 },
    { 0x1.af286bcp-1, 0x1.7e1fc6e7765cbp+0 },
    { 0x1.a98ef6p-1, 0x1.9b30e888300d8p+0 },
    { 0x1.a41a41ap-1, 0x1.b7e205c0921bep+0 },
    { 0x1.9ec8e96p-1, 0x1.d435907a8edbfp+0 },
    { 0x1.999999ap-1, 0x1.f02de447bf472p+0 },
    { 0x1.948b0fcp-1, 0x1.05e6a2814d9eap+1 },
    { 0x1.8f9c19p-1, 0x1.138af033513bp+1 },
    { 0x1.8acb91p-1, 0x1.2104e914afa51p+1 },
    { 0x1.8618618p-1, 0x1.2e5590bfec30ep+1 },
    { 0x1.8181818p-1, 0x1.3b7de12518daep+1 },
    { 0x1.7d05f42p-1, 0x1.487ecc01246c8p+1 },
    { 0x1.78a4c82p-1, 0x1.55593ab11cb23p+1 },
    { 0x1.745d174p-1, 0x1.620e0e7919628p+1 },
    { 0x1.702e05cp-1, 0x1.6e9e20858dae5p+1 },
} };
} // namespace tarvesh::dunmeresaucebuscomp::detail
