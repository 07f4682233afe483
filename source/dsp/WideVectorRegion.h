#pragma once

// Brackets code compiled for the wider (AVX2, no FMA) vector target, with GCC and clang alike:
//
//     KBC_WIDE_VECTOR_REGION_BEGIN
//     namespace { ... kernels ... }
//     KBC_WIDE_VECTOR_REGION_END
//
// Use it in a .cpp only, after every #include (an inline function of a header read inside the
// region would be compiled for AVX2, and the linker may hand that copy to baseline callers), with
// the kernels in an anonymous namespace, and call them only where
// tarvesh::dsp::wideVectorsAvailable() said yes. GCC compiles lambdas inside the region without
// its target, so kernels use no lambda that touches 256-bit vectors, and 256-bit vectors cross
// no function from outside the region (std::bit_cast is one: use __builtin_bit_cast).
#if defined(__clang__)
#define KBC_WIDE_VECTOR_REGION_BEGIN                                                                                   \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define KBC_WIDE_VECTOR_REGION_END _Pragma("clang attribute pop")
#else
#define KBC_WIDE_VECTOR_REGION_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define KBC_WIDE_VECTOR_REGION_END _Pragma("GCC pop_options")
#endif
