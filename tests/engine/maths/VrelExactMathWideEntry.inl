// expFloat8 (engine/maths/VrelExactMathWide.inl) with a way in from baseline test code. Included by
// VrelExactMathFloatExpTest.cpp once per wide target, each time in its own namespace within that
// target's region, after every header.

#include "engine/maths/VrelExactMathWide.inl"

/// expFloat8 of eight floats.
void expFloat8Of(const float* in, float* out) noexcept
{
    _mm256_storeu_ps(out, expFloat8(_mm256_loadu_ps(in)));
}
