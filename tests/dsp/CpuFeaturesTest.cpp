/*
 * Checks that allowWideVectors(false) hides wide vectors process-wide and that allowing them again
 * restores the machine's own answer.
 */
#include "dsp/CpuFeatures.h"

#include <gtest/gtest.h>

namespace tarvesh::dsp
{
namespace
{
TEST(CpuFeatures, WideVectorsCanBeTurnedOffAndBackOnForTheProcess)
{
    const bool machineDefault = wideVectorsAvailable();

    allowWideVectors(false);
    EXPECT_FALSE(wideVectorsAvailable());

    allowWideVectors(true);
    EXPECT_EQ(wideVectorsAvailable(), machineDefault);
}
} // namespace
} // namespace tarvesh::dsp
