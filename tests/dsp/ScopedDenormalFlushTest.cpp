#include "dsp/ScopedDenormalFlush.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarvesh::dsp
{
namespace
{
/// Kept out of the optimiser's reach so the multiplication happens at run time.
volatile float tiny = std::numeric_limits<float>::min();
volatile float half = 0.5f;

/// The control bits of the SSE register, without the sticky exception flags (bits 0..5).
unsigned int controlBits()
{
    return _mm_getcsr() & ~0x3Fu;
}

TEST(ScopedDenormalFlushTest, FlushesDenormalResultsOnlyWhileItLives)
{
    const unsigned int before = controlBits();
    EXPECT_GT(tiny * half, 0.0f); // a denormal result outside the scope
    {
        const ScopedDenormalFlush flush;
        EXPECT_EQ(tiny * half, 0.0f);
        EXPECT_EQ(_mm_getcsr() & ScopedDenormalFlush::kFlushToZero, ScopedDenormalFlush::kFlushToZero);
        EXPECT_EQ(_mm_getcsr() & ScopedDenormalFlush::kDenormalsAreZero, ScopedDenormalFlush::kDenormalsAreZero);
    }
    EXPECT_EQ(controlBits(), before);
    EXPECT_GT(tiny * half, 0.0f);
}
} // namespace
} // namespace tarvesh::dsp
