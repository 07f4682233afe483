#pragma once

#if defined(__SSE__)
#include <xmmintrin.h>
#else
#include <juce_audio_basics/juce_audio_basics.h>
#endif

namespace tarvesh::dunmeresaucebuscomp
{
#if defined(__SSE__)
/// juce::ScopedNoDenormals on x86 (flush-to-zero and denormals-are-zero for the scope, the
/// previous control word restored after), inline: it runs at least once per block.
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept
        : saved(_mm_getcsr())
    {
        _mm_setcsr(saved | kFlushBits);
    }
    ~ScopedFlushDenormals() { _mm_setcsr(saved); }

    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
    static constexpr unsigned kFlushBits = 0x8040u; // FTZ | DAZ, juce::ScopedNoDenormals' mask
    unsigned saved;
};
#else
using ScopedFlushDenormals = juce::ScopedNoDenormals;
#endif
} // namespace tarvesh::dunmeresaucebuscomp
