#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#define TARVESH_HAS_MXCSR 1
#else
#define TARVESH_HAS_MXCSR 0
#endif

namespace tarvesh::dsp
{
/// Turns on flush-to-zero and denormals-are-zero for the calling thread while it lives and
/// restores the previous floating-point control word when it ends, so tiny filter tails cost
/// nothing and every caller (plug-in wrappers, tests, benchmarks) runs the same arithmetic.
/// Does nothing on processors without an SSE control register. Any thread; no system call.
class ScopedDenormalFlush
{
public:
    ScopedDenormalFlush() noexcept
    {
#if TARVESH_HAS_MXCSR
        savedControl = _mm_getcsr();
        _mm_setcsr(savedControl | kFlushToZero | kDenormalsAreZero);
#endif
    }

    ~ScopedDenormalFlush()
    {
#if TARVESH_HAS_MXCSR
        _mm_setcsr(savedControl);
#endif
    }

    ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
    ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

#if TARVESH_HAS_MXCSR
    static constexpr unsigned int kFlushToZero = 0x8000u;     ///< MXCSR bit 15
    static constexpr unsigned int kDenormalsAreZero = 0x0040u; ///< MXCSR bit 6

private:
    unsigned int savedControl = 0;
#endif
};
} // namespace tarvesh::dsp
