// The entry point of kbc_narrow_vector_tests: the tests linked into it run with the wider
// (AVX2) vector kernels turned off, so the four-lane paths must give the same pinned bits.
#include "dsp/CpuFeatures.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    tarvesh::dsp::allowWideVectors(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
