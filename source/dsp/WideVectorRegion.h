#pragma once

// KBC_WIDE_VECTOR_REGION_BEGIN / _END enclose the definitions (in a .cpp, in an anonymous
// namespace) of kernels compiled for AVX2: every function defined between them may use the
// 256-bit instructions, and must only run after tarvesh::dsp::wideVectorsAvailable() said yes.
// Never put an #include inside the region (inline functions of a header would be compiled for
// AVX2 and could be picked by callers outside it). No FMA: the float operations stay those of the
// four-lane forms.
#if defined(__clang__)
#define KBC_WIDE_VECTOR_REGION_BEGIN                                                                   \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define KBC_WIDE_VECTOR_REGION_END _Pragma("clang attribute pop")
#else
#define KBC_WIDE_VECTOR_REGION_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define KBC_WIDE_VECTOR_REGION_END _Pragma("GCC pop_options")
#endif
