#include "dsp/metering/LevelAndGainReductionMeterCore.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tarvesh::metering
{
namespace
{
using Core = LevelAndGainReductionMeterCore;

// The writer's block i publishes a gain reduction of i % kPeriod dB and a transfer point of
// -(i % kPeriod) dBFS, then closes 800 samples (one history bin at 48 kHz and 60 Hz). The period
// does not divide the ring size, so a slot read torn across two laps would show.
constexpr int kPeriod = 61;
constexpr int kBlocks = 40000;
constexpr std::uint64_t kBinSamples = 800;

float gainReductionOf(std::uint64_t block)
{
    return static_cast<float>(block % kPeriod);
}

/// Empty when s is one whole publication of the writer below, else what is wrong with it.
std::string checkPublication(const MeterCoreSnapshot& s)
{
    std::ostringstream problem;
    const std::uint64_t closed = s.totalSamples / kBinSamples;
    if (s.totalSamples % kBinSamples != 0 || s.grHistoryWriteCount != closed ||
        s.detectorTraceWriteCount != closed)
        problem << "counts disagree; ";
    if (s.inputPeakDb != -160.0f || s.inputRmsDb != -160.0f || s.outputPeakDb != -160.0f ||
        s.outputRmsDb != -160.0f || s.sidechainLevelDb != -160.0f || s.clipped)
        problem << "untouched words changed; ";
    if (s.transferInputDb != s.transferOutputDb)
        problem << "transfer pair torn; ";

    // Block i publishes three times: (gr i, transfer i-1, i closed), (gr i, transfer i, i closed)
    // and (gr i, transfer i, i+1 closed).
    const float gr = s.gainReductionDb;
    const float transfer = -s.transferInputDb;
    const bool afterClose = closed >= 1 && gr == gainReductionOf(closed - 1) && transfer == gr;
    const bool afterTransfer = gr == gainReductionOf(closed) && transfer == gr;
    const bool afterGainReduction =
        closed >= 1 && gr == gainReductionOf(closed) && transfer == gainReductionOf(closed - 1);
    if (!afterClose && !afterTransfer && !afterGainReduction)
        problem << "values from different publications; ";

    if (!problem.str().empty())
        problem << "gr " << s.gainReductionDb << ", transfer " << s.transferInputDb << "/"
                << s.transferOutputDb << ", samples " << s.totalSamples << ", bins " << s.grHistoryWriteCount
                << "/" << s.detectorTraceWriteCount;
    return problem.str();
}

/// Empty when every written slot holds one whole bin of the writer below.
std::string checkHistory(const HistorySnapshot& history)
{
    const std::uint64_t mask = history.bins.size() - 1;
    for (std::uint64_t slot = 0; slot < history.bins.size(); ++slot)
    {
        const HistoryBin& bin = history.bins[slot];
        if (bin.endSample == 0)
        {
            if (bin.minDb != 0.0f || bin.maxDb != 0.0f)
                return "empty slot " + std::to_string(slot) + " holds values";
            continue;
        }
        const std::uint64_t block = bin.endSample / kBinSamples - 1;
        const float now = gainReductionOf(block);
        const float carried = block == 0 ? now : gainReductionOf(block - 1);
        if (bin.endSample % kBinSamples != 0 || (block & mask) != slot ||
            bin.minDb != std::min(now, carried) || bin.maxDb != std::max(now, carried))
            return "slot " + std::to_string(slot) + " torn: " + std::to_string(bin.minDb) + ".." +
                   std::to_string(bin.maxDb) + " ending at " + std::to_string(bin.endSample);
    }
    return {};
}

void writeBlock(Core& core, std::uint64_t block)
{
    core.ingestGainReductionDb(gainReductionOf(block));
    core.ingestTransferPoint(-gainReductionOf(block), -gainReductionOf(block));
    core.advanceBlock(static_cast<int>(kBinSamples));
}

TEST(LevelAndGainReductionMeterCoreConcurrency, ReadersNeverSeeAMixOfTwoPublications)
{
    Core core;
    ASSERT_TRUE(core.prepare(LevelAndGainReductionMeterCoreConfig{}));
    writeBlock(core, 0);

    std::atomic<bool> done{ false };
    std::vector<std::string> problems(3);

    // Two snapshot readers, each with its own last good copy, taken before the writer runs.
    auto snapshotReader = [&](std::string& problem, MeterCoreSnapshot lastGood)
    {
        while (!done.load(std::memory_order_acquire) && problem.empty())
            problem = checkPublication(core.snapshot(lastGood));
    };
    // One history reader (it also takes the core's own snapshot for the counts).
    auto historyReader = [&](std::string& problem)
    {
        while (!done.load(std::memory_order_acquire) && problem.empty())
        {
            const HistorySnapshot history = core.getGrHistorySnapshot();
            problem = checkHistory(history);
            if (problem.empty() && history.writeCount * kBinSamples > history.totalSamples)
                problem = "history counts ahead of the samples";
        }
    };

    std::thread first(snapshotReader, std::ref(problems[0]), core.snapshot());
    std::thread second(snapshotReader, std::ref(problems[1]), core.snapshot());
    std::thread third(historyReader, std::ref(problems[2]));
    for (std::uint64_t block = 1; block < kBlocks; ++block)
        writeBlock(core, block);
    done.store(true, std::memory_order_release);
    first.join();
    second.join();
    third.join();

    for (const auto& problem : problems)
        EXPECT_EQ(problem, "");
    const MeterCoreSnapshot last = core.snapshot();
    EXPECT_EQ(checkPublication(last), "");
    EXPECT_EQ(last.totalSamples, kBlocks * kBinSamples);
    EXPECT_EQ(checkHistory(core.getGrHistorySnapshot()), "");
}

TEST(LevelAndGainReductionMeterCoreConcurrency, ClearOverMayComeFromAnyThread)
{
    LevelAndGainReductionMeterCoreConfig config;
    config.channels = 1;
    Core core;
    ASSERT_TRUE(core.prepare(config));

    std::atomic<bool> done{ false };
    std::thread clearer(
        [&]
        {
            while (!done.load(std::memory_order_acquire))
                core.clearOver();
        });
    for (int block = 0; block < 20000; ++block)
    {
        const float sample = block % 2 == 0 ? 1.5f : 0.5f;
        core.ingestOutput(&sample, 1);
        core.advanceBlock(1);
    }
    done.store(true, std::memory_order_release);
    clearer.join();

    core.clearOver();
    const float quiet = 0.5f;
    core.ingestOutput(&quiet, 1);
    core.advanceBlock(1);
    EXPECT_FALSE(core.getOverIndicator());
}
} // namespace
} // namespace tarvesh::metering
