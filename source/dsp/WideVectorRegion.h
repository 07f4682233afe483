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

// Brackets a second build of wide kernels for processors with AVX-512 (F, VL, DQ and BW; no
// FMA), used the same way, in its own namespace with "wide" in its name:
//
//     KBC_WIDE_MASK_VECTOR_REGION_BEGIN
//     namespace { namespace wide512 { ... the same kernels ... } }
//     KBC_WIDE_MASK_VECTOR_REGION_END
//
// The kernels keep their 256-bit vectors: the target only adds 32 vector registers instead of
// 16 (fewer spills and reloaded constants), mask registers and three-way logic (one instruction
// per select), all with the same float operations. Call them only where
// tarvesh::dsp::wideMaskVectorsAvailable() said yes; every rule of the region above holds here
// too. One more: such kernels clear and copy no block of memory (a struct or array by value, a
// copy loop the compiler turns into a block copy), because under this target GCC and clang
// build those from 512-bit moves (GCC even with a preferred vector width of 256), and 512-bit
// registers slow the clock of some processors; an existing object is written field by field
// instead, and objdump must show no zmm register. (Tuning the region for such a processor
// avoids those moves but costs more than it gains.)
#if defined(__clang__)
#define KBC_WIDE_MASK_VECTOR_REGION_BEGIN                                                                              \
    _Pragma("clang attribute push(__attribute__((target(\"avx2,avx512f,avx512vl,avx512dq,avx512bw\"))), apply_to = function)")
#define KBC_WIDE_MASK_VECTOR_REGION_END _Pragma("clang attribute pop")
#else
#define KBC_WIDE_MASK_VECTOR_REGION_BEGIN                                                                              \
    _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,avx512f,avx512vl,avx512dq,avx512bw\")")
#define KBC_WIDE_MASK_VECTOR_REGION_END _Pragma("GCC pop_options")
#endif
