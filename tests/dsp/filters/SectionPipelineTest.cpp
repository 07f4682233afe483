#include "dsp/filters/SectionPipeline.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace tarvesh::filters
{
namespace
{
/// The steps a pipeline of kStages stages runs over an n-sample block, each marked edge or steady.
template <int kStages>
std::vector<std::pair<int, bool>> stepsRun(int n)
{
    std::vector<std::pair<int, bool>> steps;
    SectionPipeline::run<kStages>(
        n, [&](int j) { steps.emplace_back(j, true); },
        [&](int from, int to)
        {
            for (int j = from; j < to; ++j)
                steps.emplace_back(j, false);
        });
    return steps;
}

/// Every step of the block runs once, in order, and a step is steady exactly when every stage
/// holds a sample; every sample passes every stage once.
template <int kStages>
void expectEveryStepOnce()
{
    for (int n = 0; n <= 9; ++n)
    {
        SCOPED_TRACE(testing::Message() << kStages << " stages, " << n << " samples");
        const std::vector<std::pair<int, bool>> steps = stepsRun<kStages>(n);
        ASSERT_EQ(static_cast<int>(steps.size()), n + kStages - 1);
        std::vector<int> passes(static_cast<std::size_t>(n) * kStages, 0);
        for (std::size_t at = 0; at < steps.size(); ++at)
        {
            const auto [j, edge] = steps[at];
            EXPECT_EQ(j, static_cast<int>(at));
            bool all = true;
            for (int stage = 0; stage < kStages; ++stage)
            {
                const bool holds = SectionPipeline::holdsSample(j, stage, n);
                all = all && holds;
                if (holds)
                    ++passes[static_cast<std::size_t>((j - stage) * kStages + stage)];
            }
            // A step with an idle stage must be an edge step.
            EXPECT_TRUE(all || edge) << "step " << j;
        }
        for (const int count : passes)
            EXPECT_EQ(count, 1);
    }
}

TEST(SectionPipeline, RunsEveryStepOnceAndEverySampleThroughEveryStage)
{
    expectEveryStepOnce<1>();
    expectEveryStepOnce<2>();
    expectEveryStepOnce<4>();
    expectEveryStepOnce<5>();
}
} // namespace
} // namespace tarvesh::filters
