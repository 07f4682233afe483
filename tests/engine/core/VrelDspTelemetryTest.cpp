/*
 * Checks VrelDspTelemetry on one thread: a fresh object reads as the reset picture, a published
 * snapshot comes back field for field, and non-finite floats and out-of-range codes are replaced
 * when published. The flag-and-code word has a fixed bit layout. A reader whose read cannot
 * complete gets back its own last good copy. roundTrip publishes into a fresh object and reads
 * once, so each check sees exactly one publication. Some tests write sequence and floatWords
 * directly to set up a writer stopped part-way through a publication.
 */
#include "engine/core/VrelDspTelemetry.h"
#include "support/NonFiniteFloats.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{

/// A snapshot with every field set to a value of its own.
VrelTelemetrySnapshot distinctSnapshot()
{
    // Every field differs from its reset value and from the others, and every code is in range, so
    // a dropped, swapped or altered field breaks equality.
    VrelTelemetrySnapshot s;
    s.inputPeakDb = -1.0f;
    s.outputPeakDb = -2.0f;
    s.inputRmsDb = -3.0f;
    s.outputRmsDb = -4.0f;
    s.channelInputPeakDb = { -5.0f, -6.0f };
    s.channelOutputPeakDb = { -7.0f, -8.0f };
    s.laneInputRmsDb = { -9.0f, -10.0f };
    s.laneOutputRmsDb = { -11.0f, -12.0f };
    s.gainReductionDb = 4.5f;
    s.sidechainLevelDb = -13.0f;
    s.outputClipped = true;
    s.safetyActive = false;
    s.externalSidechainMissing = true;
    s.stateMissingParameters = true;
    s.qualityCode = 3;
    s.detectorSourceCode = 1;
    s.channelModeCode = 2;
    s.colorModeCode = 1;
    s.routeCode = 4;
    return s;
}

VrelTelemetrySnapshot roundTrip(const VrelTelemetrySnapshot& s)
{
    // A fresh object has no earlier publication, and lastGood starts as the reset picture, so the
    // result can only be this publication or the reset picture.
    VrelDspTelemetry telemetry;
    telemetry.publishAudioThread(s);
    VrelTelemetrySnapshot lastGood;
    return telemetry.readLatest(lastGood);
}

TEST(VrelDspTelemetry, StartsWithTheResetPicture)
{
    const VrelDspTelemetry telemetry;
    // lastGood starts as distinctSnapshot, so finding the reset picture in it afterwards shows the
    // read really succeeded and copied into lastGood, rather than handing back the fallback.
    VrelTelemetrySnapshot lastGood = distinctSnapshot();
    const VrelTelemetrySnapshot s = telemetry.readLatest(lastGood);
    EXPECT_EQ(s, VrelTelemetrySnapshot{});
    EXPECT_EQ(s.inputPeakDb, -160.0f);
    EXPECT_EQ(s.laneOutputRmsDb[1], -160.0f);
    EXPECT_EQ(s.gainReductionDb, 0.0f);
    EXPECT_EQ(s.routeCode, 6);
    EXPECT_EQ(lastGood, s) << "a successful read becomes the reader's last good copy";
    // A new object's counter already stands at 2, the same step of two that reset() adds in
    // BandGainReductionWords.
    EXPECT_EQ(telemetry.sequence.load(), 2u);
}

TEST(VrelDspTelemetry, EveryFieldRoundTrips)
{
    EXPECT_EQ(roundTrip(distinctSnapshot()), distinctSnapshot());
    VrelTelemetrySnapshot flagsOnly;
    // One flag with every float at its reset value checks that the flag word carries a flag on its
    // own.
    flagsOnly.safetyActive = true;
    EXPECT_EQ(roundTrip(flagsOnly), flagsOnly);
    // Finite values pass unclamped.
    VrelTelemetrySnapshot extreme;
    // Loud and extreme finite levels and a gain reduction of 200 dB all come back unchanged.
    extreme.outputPeakDb = 12.0f;
    extreme.inputRmsDb = -300.0f;
    extreme.gainReductionDb = 200.0f;
    EXPECT_EQ(roundTrip(extreme), extreme);
}

TEST(VrelDspTelemetry, PublishingSanitizes)
{
    VrelTelemetrySnapshot s = distinctSnapshot();
    s.inputPeakDb = kNaN;
    s.channelOutputPeakDb[1] = kInf;
    s.laneInputRmsDb[0] = -kInf;
    s.sidechainLevelDb = kNaN;
    s.gainReductionDb = kNaN;
    VrelTelemetrySnapshot read = roundTrip(s);
    // Non-finite dB levels read as -160 and a non-finite gain reduction reads as 0, both matching
    // the reset picture, while untouched fields such as outputPeakDb keep their values.
    EXPECT_EQ(read.inputPeakDb, -160.0f);
    EXPECT_EQ(read.channelOutputPeakDb[1], -160.0f);
    EXPECT_EQ(read.laneInputRmsDb[0], -160.0f);
    EXPECT_EQ(read.sidechainLevelDb, -160.0f);
    EXPECT_EQ(read.gainReductionDb, 0.0f);
    EXPECT_EQ(read.outputPeakDb, -2.0f);

    struct Case
    {
        const char* name;
        std::uint8_t VrelTelemetrySnapshot::*field;
        std::uint8_t given;
        std::uint8_t expected;
    };
    // An out-of-range route reads as 6 and the other out-of-range codes read as 0, while the
    // largest accepted values (route 6, channel mode 3, colour mode 3) pass unchanged.
    const Case cases[] = {
        { "route 9", &VrelTelemetrySnapshot::routeCode, 9, 6 },
        { "route 6", &VrelTelemetrySnapshot::routeCode, 6, 6 },
        { "route 0", &VrelTelemetrySnapshot::routeCode, 0, 0 },
        { "quality 5", &VrelTelemetrySnapshot::qualityCode, 5, 0 },
        { "channel mode 3", &VrelTelemetrySnapshot::channelModeCode, 3, 3 },
        { "channel mode 4", &VrelTelemetrySnapshot::channelModeCode, 4, 0 },
        { "detector source 2", &VrelTelemetrySnapshot::detectorSourceCode, 2, 0 },
        { "colour mode 3", &VrelTelemetrySnapshot::colorModeCode, 3, 3 },
        { "colour mode 200", &VrelTelemetrySnapshot::colorModeCode, 200, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelTelemetrySnapshot coded;
        // The member pointer lets one loop write and read back whichever code field the case
        // names.
        coded.*c.field = c.given;
        EXPECT_EQ(roundTrip(coded).*c.field, c.expected);
    }
}

TEST(VrelDspTelemetry, EachNonFiniteWordIsSanitizedWhereItLies)
{
    // A non-finite value in any one of the fourteen float words, and in none: what a reader gets
    // is sanitize's picture of the record, word for word.
    const VrelTelemetrySnapshot base = distinctSnapshot();
    // Word -1 corrupts no word, so the clean record is checked too; every other pass breaks
    // exactly one word with NaN, +inf or -inf.
    for (int word = -1; word < VrelDspTelemetry::kFloatWords; ++word)
        for (const float broken : { kNaN, kInf, -kInf })
        {
            SCOPED_TRACE(testing::Message() << "word " << word << " holds " << broken);
            auto words = VrelDspTelemetry::floatWordsOf(base);
            if (word >= 0)
                words[static_cast<std::size_t>(word)] = VrelDspTelemetry::floatToBits(broken);
            VrelTelemetrySnapshot s = VrelDspTelemetry::unpack(words, VrelDspTelemetry::packFlagsAndCodes(base));
            // Comparing raw words compares bit patterns, so even a zero of the wrong sign would
            // show.
            EXPECT_EQ(VrelDspTelemetry::floatWordsOf(roundTrip(s)),
                      VrelDspTelemetry::floatWordsOf(VrelDspTelemetry::sanitize(s)));
        }
}

TEST(VrelDspTelemetry, PackedWordLayout)
{
    // For distinctSnapshot, 0b1101 sets bit 0 (clipped), bit 2 (external missing) and bit 3 (state
    // missing), while bit 1 (safety) stays clear. The codes start at bits 8, 12, 16, 20 and 24.
    const std::uint32_t packed = VrelDspTelemetry::packFlagsAndCodes(distinctSnapshot());
    // Clipped, external missing and state missing; quality 3, source 1, mode 2, colour 1, route 4.
    EXPECT_EQ(packed, 0b1101u | (3u << 8) | (1u << 12) | (2u << 16) | (1u << 20) | (4u << 24));
    EXPECT_EQ(VrelDspTelemetry::bitsToFloat(VrelDspTelemetry::floatToBits(-0.0f)), -0.0f);
    // -0.0f compares equal to 0.0f, so only signbit proves the sign bit survived the round trip.
    EXPECT_TRUE(std::signbit(VrelDspTelemetry::bitsToFloat(VrelDspTelemetry::floatToBits(-0.0f))));
}

TEST(VrelDspTelemetry, BusyWriterGivesTheReadersOwnLastCopy)
{
    VrelDspTelemetry telemetry;
    VrelTelemetrySnapshot first = distinctSnapshot();
    telemetry.publishAudioThread(first);
    VrelTelemetrySnapshot readerA;
    VrelTelemetrySnapshot readerB; // never read yet: the reset picture
    EXPECT_EQ(telemetry.readLatest(readerA), first);

    // A writer stuck between its two counter stores.
    telemetry.sequence.store(telemetry.sequence.load() + 1);
    VrelTelemetrySnapshot half = distinctSnapshot();
    half.inputPeakDb = -99.0f;
    const VrelDspTelemetry::FloatWords words = VrelDspTelemetry::floatWordsOf(half);
    // Only the first float word is changed, so the record half-holds the new snapshot.
    telemetry.floatWords[0].store(words[0]);

    // Each reader falls back to its own copy: readerA to first, and readerB, which never read, to
    // the reset picture.
    EXPECT_EQ(telemetry.readLatest(readerA), first);
    EXPECT_EQ(readerA, first);
    EXPECT_EQ(telemetry.readLatest(readerB), VrelTelemetrySnapshot{});
}

TEST(VrelDspTelemetry, BandGainReductionWords)
{
    VrelDspTelemetry telemetry;
    // NaN, +inf and the negative -2 all read back as 0; only finite non-negative values are kept.
    const float values[3][2] = { { 1.5f, -2.0f }, { kNaN, 3.25f }, { kInf, 0.0f } };
    telemetry.publishBandGainReduction(values);
    EXPECT_EQ(telemetry.bandGainReductionDb(0, 0), 1.5f);
    EXPECT_EQ(telemetry.bandGainReductionDb(0, 1), 0.0f);
    EXPECT_EQ(telemetry.bandGainReductionDb(1, 0), 0.0f);
    EXPECT_EQ(telemetry.bandGainReductionDb(1, 1), 3.25f);
    EXPECT_EQ(telemetry.bandGainReductionDb(2, 0), 0.0f);
    EXPECT_EQ(telemetry.bandGainReductionDb(2, 1), 0.0f);
    // Indices outside 3 bands by 2 lanes read as 0 instead of reaching outside the stored words.
    for (const auto& [band, lane] :
         { std::pair{ 3, 0 }, std::pair{ -1, 0 }, std::pair{ 0, 2 }, std::pair{ 0, -1 } })
        EXPECT_EQ(telemetry.bandGainReductionDb(band, lane), 0.0f) << band << "/" << lane;

    const std::uint64_t before = telemetry.sequence.load();
    // reset() advances the counter by two, clears the band words and puts the reset picture back,
    // even where a reader holds a different last good copy.
    telemetry.reset();
    EXPECT_EQ(telemetry.sequence.load(), before + 2);
    EXPECT_EQ(telemetry.bandGainReductionDb(1, 1), 0.0f);
    VrelTelemetrySnapshot lastGood = distinctSnapshot();
    EXPECT_EQ(telemetry.readLatest(lastGood), VrelTelemetrySnapshot{});
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
