/*
 * Checks that VrelExactMath's dB-to-gain and gain-to-dB conversions give exactly the bits of plain
 * double-precision libm expressions, over a sweep of float bit patterns plus dense ranges where
 * rounding cases occur. It also checks that the block forms match the scalar forms, whether
 * writing to a separate buffer or in place, at every tail length. Blocks of one repeated value,
 * and blocks that differ only in their last value, must still match value by value. Finally it
 * checks that roundsSafely rejects doubles on or just beside a float midpoint.
 */
#include "engine/maths/VrelExactMath.h"

#include "support/FloatSweep.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using M = VrelExactMath;
using test_support::floatSweep;
using test_support::sameBits;

// The plain expressions the fast paths must reproduce bit for bit.
float plainDecibelsToGain(float db)
{
    // Widens to double, scales by ln(10)/20 and rounds to float only once at the end; for example,
    // 20 dB gives exp(ln 10), which is 10.
    return static_cast<float>(std::exp(static_cast<double>(db) * M::kLn10Over20));
}

float plainGainToDecibels(float gain)
{
    // Taken in double and rounded once, so a gain of 0 gives -inf and a negative gain gives NaN,
    // as std::log10 does.
    return static_cast<float>(20.0 * std::log10(static_cast<double>(gain)));
}

/// Inputs where each function does real work: dB values across the gain range and gains across
/// the level range, dense enough to meet rounding cases.
std::vector<float> denseRange(float from, float to, int count)
{
    std::vector<float> v;
    // Gives count + 1 values stepping evenly from from toward to, computed in float; denseRange(0,
    // 1, 4) gives 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i <= count; ++i)
        v.push_back(from + (to - from) * static_cast<float>(i) / static_cast<float>(count));
    return v;
}

// Pairs a function under test with its reference expression and its dense inputs; name labels
// failures through SCOPED_TRACE.
struct Function
{
    const char* name;
    float (*fast)(float);
    float (*plain)(float);
    std::vector<float> dense;
};

std::vector<Function> functions()
{
    return {
        { "decibelsToGain", &M::decibelsToGain, &plainDecibelsToGain, denseRange(-160.0f, 40.0f, 400000) },
        { "gainToDecibels", &M::gainToDecibels, &plainGainToDecibels, denseRange(1.0e-7f, 4.0f, 400000) }
    };
}

TEST(VrelExactMath, ScalarFormsMatchTheLibmExpressionsBitForBit)
{
    const std::vector<float> sweep = floatSweep(4099);
    for (const Function& f : functions())
    {
        SCOPED_TRACE(f.name);
        int mismatches = 0;
        for (const std::vector<float>* inputs : { &sweep, &f.dense })
            for (const float x : *inputs)
                if (!sameBits(f.fast(x), f.plain(x)) && ++mismatches <= 5)
                    ADD_FAILURE() << "x = " << x << ": " << f.fast(x) << " instead of " << f.plain(x);
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(VrelExactMath, BlockFormsMatchTheScalarFormsInPlaceAndWithTails)
{
    // The sweep plus both dense ranges, so each block form also meets inputs outside its own
    // useful range.
    std::vector<float> inputs = floatSweep(65521);
    const std::vector<float> gains = denseRange(1.0e-7f, 4.0f, 20001);
    const std::vector<float> decibels = denseRange(-160.0f, 40.0f, 20001);
    for (const std::vector<float>* extra : { &gains, &decibels })
        inputs.insert(inputs.end(), extra->begin(), extra->end());

    struct Block
    {
        const char* name;
        void (*block)(const float*, float*, int);
        float (*scalar)(float);
    } blocks[] = { { "decibelsToGainBlock", &M::decibelsToGainBlock, &M::decibelsToGain },
                   { "gainToDecibelsBlock", &M::gainToDecibelsBlock, &M::gainToDecibels } };
    for (const Block& b : blocks)
    {
        SCOPED_TRACE(b.name);
        // Every tail length of the vector loops, separate and in place.
        for (const int n : { 1, 2, 3, 5, 7, static_cast<int>(inputs.size()) })
        {
            std::vector<float> out(static_cast<std::size_t>(n));
            b.block(inputs.data(), out.data(), n);
            // A copy of the first n inputs, passed as both source and destination to test in-place
            // conversion.
            std::vector<float> inPlace(inputs.begin(), inputs.begin() + n);
            b.block(inPlace.data(), inPlace.data(), n);
            int mismatches = 0;
            for (int i = 0; i < n; ++i)
            {
                const float expected = b.scalar(inputs[static_cast<std::size_t>(i)]);
                if (!(sameBits(out[static_cast<std::size_t>(i)], expected) &&
                      sameBits(inPlace[static_cast<std::size_t>(i)], expected)))
                    ++mismatches;
            }
            EXPECT_EQ(mismatches, 0) << "n = " << n;
        }
    }
}

TEST(VrelExactMath, BlocksOfOneRepeatedValueMatchTheScalarForm)
{
    for (const float value : { 0.0f, -0.0f, -6.5f, 1.0e30f, std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::infinity() })
    {
        for (const int n : { 1, 4, 7, 512 })
        {
            std::vector<float> in(static_cast<std::size_t>(n), value);
            std::vector<float> out(in.size());
            M::decibelsToGainBlock(in.data(), out.data(), n);
            for (const float g : out)
                ASSERT_TRUE(sameBits(g, M::decibelsToGain(value))) << value;
        }
    }
    // A block that differs only in its last value or only in a zero's sign is converted value by value.
    for (const float last : { -0.0f, 3.0f })
    {
        // Eight zeros then one other value; a last value of -0.0 differs from the rest only in its
        // sign bit, so a block that treated all values as one repeated value would give the wrong
        // bits there.
        std::vector<float> in(9, 0.0f);
        in.back() = last;
        std::vector<float> out(in.size());
        M::decibelsToGainBlock(in.data(), out.data(), static_cast<int>(in.size()));
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_TRUE(sameBits(out[i], M::decibelsToGain(in[i])));
    }
}

TEST(VrelExactMath, ValuesNearAFloatMidpointFallBackToLibm)
{
    // A double exactly on the midpoint between two floats, and ones just beside it, are unsafe;
    // ones far from it are safe.
    const double midpoint = 1.0 + std::ldexp(1.0, -24);
    // 1 + 2^-24 lies exactly halfway between 1 and the next float, 1 + 2^-23.
    EXPECT_FALSE(M::roundsSafely(midpoint, M::kDoubleMargin));
    EXPECT_FALSE(M::roundsSafely(std::nextafter(midpoint, 2.0), M::kDoubleMargin));
    EXPECT_FALSE(M::roundsSafely(std::nextafter(midpoint, 0.0), M::kDoubleMargin));
    EXPECT_TRUE(M::roundsSafely(1.0, M::kDoubleMargin));
    // 1 + 2^-26 lies a quarter of the way between the two floats, far enough from the midpoint to
    // round safely.
    EXPECT_TRUE(M::roundsSafely(1.0 + std::ldexp(1.0, -26), M::kDoubleMargin));
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
