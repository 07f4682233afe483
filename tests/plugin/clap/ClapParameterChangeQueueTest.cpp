#include "plugin/clap/ClapParameterChangeQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
using Kind = ClapParameterChange::Kind;

TEST(ClapParameterChangeQueue, KeepsOrderAndRefusesWhenFull)
{
    ClapParameterChangeQueue<4> queue;
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(queue.push({ Kind::Value, i, i * 0.5 }));
    EXPECT_FALSE(queue.push({ Kind::Value, 99, 0.0 }));

    ClapParameterChange change;
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(queue.pop(change));
        EXPECT_EQ(change.parameterIndex, i);
        EXPECT_EQ(change.plainValue, i * 0.5);
    }
    EXPECT_FALSE(queue.pop(change));

    // The cells are reused once taken.
    EXPECT_TRUE(queue.push({ Kind::GestureEnd, 7, 0.0 }));
    ASSERT_TRUE(queue.pop(change));
    EXPECT_EQ(change.kind, Kind::GestureEnd);
    EXPECT_EQ(change.parameterIndex, 7u);
}

// Several producers (editor, timer, audio thread) push while one consumer pops: every change
// arrives once, whole, and each producer's changes in the order it made them.
TEST(ClapParameterChangeQueue, ManyProducersOneConsumerLoseNothing)
{
    constexpr int kProducers = 3;
    constexpr std::uint32_t kChangesPerProducer = 20000;
    static ClapParameterChangeQueue<256> queue;

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([p] {
            for (std::uint32_t k = 0; k < kChangesPerProducer; ++k)
            {
                // Index names the producer, the value the change's rank: a torn copy shows.
                const ClapParameterChange change{ Kind::Value, static_cast<std::uint32_t>(p), static_cast<double>(k) };
                while (! queue.push(change))
                    std::this_thread::yield();
            }
        });

    std::array<std::uint32_t, kProducers> next{};
    std::uint32_t received = 0;
    ClapParameterChange change;
    while (received < kProducers * kChangesPerProducer)
    {
        if (! queue.pop(change))
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_LT(change.parameterIndex, static_cast<std::uint32_t>(kProducers));
        ASSERT_EQ(change.plainValue, static_cast<double>(next[change.parameterIndex]));
        ++next[change.parameterIndex];
        ++received;
    }
    for (auto& producer : producers)
        producer.join();
    EXPECT_FALSE(queue.pop(change));
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::clap
