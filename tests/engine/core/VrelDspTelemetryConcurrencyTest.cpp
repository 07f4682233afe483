#include "engine/core/VrelDspTelemetry.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr int kInstances = 2;
constexpr int kReaders = 3;
constexpr std::int64_t kPublications = 60000;

// Publication k of instance j: float field i holds (k x 32 + i) x 4 + j, every flag and code is
// a bit pattern of k. Each value names its publication and its instance exactly, so a copy mixed
// from two publications or two instances shows.
float fieldValue(std::int64_t k, int field, int instance)
{
    return static_cast<float>((k * 32 + field) * 4 + instance);
}

VrelTelemetrySnapshot publication(std::int64_t k, int instance)
{
    VrelTelemetrySnapshot codes;
    codes.outputClipped = (k & 1) != 0;
    codes.safetyActive = (k & 2) != 0;
    codes.externalSidechainMissing = (k & 4) != 0;
    codes.stateMissingParameters = (k & 8) != 0;
    codes.qualityCode = static_cast<std::uint8_t>(k % 4);
    codes.detectorSourceCode = static_cast<std::uint8_t>((k / 4) % 2);
    codes.channelModeCode = static_cast<std::uint8_t>((k / 8) % 4);
    codes.colorModeCode = static_cast<std::uint8_t>((k / 32) % 4);
    codes.routeCode = static_cast<std::uint8_t>(k % 7);
    VrelDspTelemetry::FloatWords words{};
    for (int i = 0; i < VrelDspTelemetry::kFloatWords; ++i)
        words[static_cast<std::size_t>(i)] = VrelDspTelemetry::floatToBits(fieldValue(k, i, instance));
    return VrelDspTelemetry::unpack(words, VrelDspTelemetry::packFlagsAndCodes(codes));
}

/// The publication a read snapshot claims to be (-1 for the reset picture), or -2 when it is
/// not one whole publication of the instance.
std::int64_t identify(const VrelTelemetrySnapshot& s, int instance)
{
    if (s == VrelTelemetrySnapshot{})
        return -1;
    const auto first = static_cast<std::int64_t>(s.inputPeakDb);
    if (first % 4 != instance || (first / 4) % 32 != 0)
        return -2;
    const std::int64_t k = first / 4 / 32;
    return s == publication(k, instance) ? k : -2;
}

/// Band word [band][lane] of publication k of instance j.
float bandValue(std::int64_t k, int band, int lane, int instance)
{
    return static_cast<float>(k * 16 + (band * 2 + lane) * 2 + instance);
}

TEST(VrelDspTelemetryConcurrency, ReadersNeverSeeAMixOfTwoPublications)
{
    std::array<VrelDspTelemetry, kInstances> telemetry;
    std::atomic<int> writersRunning{ kInstances };
    std::array<std::string, kReaders> problems;
    std::array<std::int64_t, kReaders> newestSeen{};

    auto writer = [&](int instance)
    {
        for (std::int64_t k = 0; k < kPublications; ++k)
        {
            telemetry[static_cast<std::size_t>(instance)].publishAudioThread(publication(k, instance));
            float bands[3][2];
            for (int b = 0; b < 3; ++b)
                for (int l = 0; l < 2; ++l)
                    bands[b][l] = bandValue(k, b, l, instance);
            telemetry[static_cast<std::size_t>(instance)].publishBandGainReduction(bands);
        }
        writersRunning.fetch_sub(1, std::memory_order_release);
    };

    auto reader = [&](int id)
    {
        // This reader's own last good copy of each instance, the reset picture before its first read.
        std::array<VrelTelemetrySnapshot, kInstances> lastGood{};
        std::array<std::int64_t, kInstances> previous{ -1, -1 };
        std::ostringstream problem;
        bool writing = true;
        while (writing && problem.str().empty())
        {
            writing = writersRunning.load(std::memory_order_acquire) > 0;
            for (int j = 0; j < kInstances; ++j)
            {
                const auto index = static_cast<std::size_t>(j);
                const VrelTelemetrySnapshot s = telemetry[index].readLatest(lastGood[index]);
                const std::int64_t k = identify(s, j);
                if (k == -2)
                    problem << "instance " << j << ": mixed copy, input peak " << s.inputPeakDb << "; ";
                else if (k < previous[index])
                    problem << "instance " << j << ": went back from " << previous[index] << " to " << k
                            << "; ";
                else
                    previous[index] = k;
                if (!(lastGood[index] == s))
                    problem << "instance " << j << ": result is not the reader's last good copy; ";
                for (int b = 0; b < 3; ++b)
                    for (int l = 0; l < 2; ++l)
                    {
                        const float v = telemetry[index].bandGainReductionDb(b, l);
                        const auto whole = static_cast<std::int64_t>(v);
                        if (static_cast<float>(whole) != v ||
                            (v != 0.0f && whole % 16 != (b * 2 + l) * 2 + j))
                            problem << "instance " << j << ": band word " << b << "/" << l << " holds " << v
                                    << "; ";
                    }
            }
        }
        newestSeen[static_cast<std::size_t>(id)] = std::min(previous[0], previous[1]);
        problems[static_cast<std::size_t>(id)] = problem.str();
    };

    std::vector<std::thread> threads;
    for (int id = 0; id < kReaders; ++id)
        threads.emplace_back(reader, id);
    for (int j = 0; j < kInstances; ++j)
        threads.emplace_back(writer, j);
    for (std::thread& t : threads)
        t.join();

    for (int id = 0; id < kReaders; ++id)
    {
        EXPECT_EQ(problems[static_cast<std::size_t>(id)], "") << "reader " << id;
        // Each reader's final pass started after both writers had finished.
        EXPECT_EQ(newestSeen[static_cast<std::size_t>(id)], kPublications - 1) << "reader " << id;
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
