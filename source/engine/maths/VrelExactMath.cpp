// The block forms of the exact fast paths: the scalar forms' double operations, two lanes per
// SSE2 instruction, so every lane gives the scalar form's bits.
#include "engine/maths/VrelExactMath.h"

#include <algorithm>
#include <bit>
#include <emmintrin.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using M = VrelExactMath;

__m128d broadcast(double v) noexcept
{
    return _mm_set1_pd(v);
}

/// Bits 0 and 1 set for the lanes of value that round to float safely (M::roundsSafely). The 29
/// dropped bits lie in each lane's low 32-bit word, so 32-bit compares decide.
int safeLanes(__m128d value) noexcept
{
    // A lane is safe when its dropped bits, measured from the halfway point of the 29-bit range,
    // lie further than the margin from it on either side; lanes near that tie are sent back to the
    // scalar form.
    const auto margin = static_cast<std::int32_t>(M::kDoubleMargin);
    const __m128i dropped = _mm_sub_epi32(_mm_and_si128(_mm_castpd_si128(value), _mm_set1_epi32(0x1fffffff)),
                                          _mm_set1_epi32(0x10000000));
    const __m128i safe = _mm_or_si128(_mm_cmpgt_epi32(dropped, _mm_set1_epi32(margin)),
                                      _mm_cmplt_epi32(dropped, _mm_set1_epi32(-margin)));
    const int words = _mm_movemask_ps(_mm_castsi128_ps(safe));
    // movemask gives one bit per 32-bit word, and each lane's low word is word 0 or word 2, so bit
    // 0 stays and bit 2 moves down to bit 1.
    return (words & 1) | ((words >> 1) & 2);
}

/// True when all n values have the first one's bits.
bool allSame(const float* values, int n) noexcept
{
    // Reads values[0] unconditionally, so n must be at least one; the only caller checks n > 0
    // first.
    const __m128i first = _mm_set1_epi32(std::bit_cast<std::int32_t>(values[0]));
    __m128i differ = _mm_setzero_si128();
    int i = 0;
    // Any bit that differs from the first value survives in differ through the OR, so one compare
    // against zero after the loop covers every full group of four.
    for (; i + 4 <= n; i += 4)
        differ = _mm_or_si128(
            differ, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i)), first));
    bool same = _mm_movemask_epi8(_mm_cmpeq_epi32(differ, _mm_setzero_si128())) == 0xffff;
    // The tail of up to three values is compared one by one; as everywhere here, -0 and +0 count
    // as different while identical NaN bits count as the same.
    for (; i < n; ++i)
        same = same && std::bit_cast<std::int32_t>(values[i]) == std::bit_cast<std::int32_t>(values[0]);
    return same;
}

/// M::expApproximation in two lanes.
__m128d expApproximation2(__m128d x) noexcept
{
    // Adding the rounding shift rounds x·32/ln2 to a whole number; the raw bits go to
    // exp2TableScale2, and removing the shift again gives that number k as a double.
    const __m128d shifted =
        _mm_add_pd(_mm_mul_pd(x, broadcast(M::kThirtyTwoOverLn2)), broadcast(M::kRoundingShift));
    const __m128i kBits = _mm_castpd_si128(shifted);
    const __m128d k = _mm_sub_pd(shifted, broadcast(M::kRoundingShift));
    // ln2/32 is applied in a high and a low part, so r keeps the accuracy that one product would
    // lose.
    const __m128d r = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(k, broadcast(M::kLn2Over32High))),
                                 _mm_mul_pd(k, broadcast(M::kLn2Over32Low)));
    return _mm_mul_pd(M::exp2TableScale2(kBits), M::expOfReduced(r));
}

/// 20 log10 of two positive normal floats given as their table entries, exponents k and
/// reduced arguments z (M::decibelsApproximation in two lanes).
__m128d decibelsApproximation2(const detail::ExactMathLogEntry& a, const detail::ExactMathLogEntry& b,
                               __m128d k, __m128d z) noexcept
{
    // _mm_set_pd takes the high lane first, so a's entry lands in lane 0 and b's in lane 1.
    const __m128d r = _mm_sub_pd(_mm_mul_pd(z, _mm_set_pd(b.inverseCentre, a.inverseCentre)), broadcast(1.0));
    return _mm_add_pd(_mm_mul_pd(k, broadcast(M::kTwentyLog10Of2)),
                      _mm_add_pd(_mm_set_pd(b.centreDecibels, a.centreDecibels), M::decibelsOfOnePlus(r)));
}
} // namespace

void VrelExactMath::decibelsToGainBlock(const float* db, float* gain, int n) noexcept
{
    // A block of one repeated value (a held or absent reduction) needs one conversion.
    if (n > 0 && allSame(db, n))
    {
        // One scalar conversion fills the whole block; for example, 64 copies of -6 dB cost one
        // call.
        const float value = decibelsToGain(db[0]);
        std::fill(gain, gain + n, value);
        return;
    }
    int i = 0;
    // Pairs first: n = 5 runs two pairs, then the loop at the end converts the last value alone.
    for (; i + 2 <= n; i += 2)
    {
        const __m128 pair = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(db + i)));
        const __m128d x = _mm_mul_pd(_mm_cvtps_pd(pair), broadcast(kLn10Over20));
        const __m128d inDomain =
            _mm_and_pd(_mm_cmpge_pd(x, broadcast(kExpLowest)), _mm_cmple_pd(x, broadcast(kExpHighest)));
        const __m128d approximation = expApproximation2(x);
        // The pair is stored from the vector only when both lanes are in domain and round safely
        // (mask 3); otherwise both values go through the scalar form.
        if ((safeLanes(approximation) & _mm_movemask_pd(inDomain)) == 3)
        {
            _mm_storel_pi(reinterpret_cast<__m64*>(gain + i), _mm_cvtpd_ps(approximation));
        }
        else
        {
            const float first = db[i];
            const float second = db[i + 1];
            gain[i] = decibelsToGain(first);
            gain[i + 1] = decibelsToGain(second);
        }
    }
    for (; i < n; ++i)
        gain[i] = decibelsToGain(db[i]);
}

__m128 VrelExactMath::gainToDecibels4(__m128 gain) noexcept
{
    const __m128i bits = _mm_castps_si128(gain);
    // Positive normal finite: bits - smallest normal below infinity - smallest normal,
    // compared unsigned by flipping the sign bits.
    const __m128i flip = _mm_set1_epi32(static_cast<std::int32_t>(0x80000000u));
    // Subtracting the smallest normal's bits makes zero, subnormals and negatives wrap to large
    // unsigned values, so one compare admits exactly the positive normal finite inputs.
    const __m128i inDomain =
        _mm_cmplt_epi32(_mm_xor_si128(_mm_sub_epi32(bits, _mm_set1_epi32(kSmallestNormalBits)), flip),
                        _mm_xor_si128(_mm_set1_epi32(kInfinityBits - kSmallestNormalBits), flip));
    const __m128i fromOffset = _mm_sub_epi32(bits, _mm_set1_epi32(static_cast<std::int32_t>(kLogOffsetBits)));
    // Masking with 63 keeps every index within 0..63 whatever the input, including lanes that
    // later fall back.
    const __m128i index = _mm_and_si128(_mm_srli_epi32(fromOffset, 17), _mm_set1_epi32(63));
    const __m128d kLow = _mm_cvtepi32_pd(_mm_srai_epi32(fromOffset, 23));
    // _mm_cvtepi32_pd converts only the two low words, so the exponents of lanes 2 and 3 are
    // shifted down by eight bytes first.
    const __m128d kHigh = _mm_cvtepi32_pd(_mm_srli_si128(_mm_srai_epi32(fromOffset, 23), 8));
    const __m128 z = _mm_castsi128_ps(_mm_sub_epi32(
        bits, _mm_and_si128(fromOffset, _mm_set1_epi32(static_cast<std::int32_t>(0xff800000u)))));
    alignas(16) std::int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), index);
    const auto& table = detail::kExactMathLogTable;
    const __m128d low =
        decibelsApproximation2(table[static_cast<std::size_t>(lanes[0])],
                               table[static_cast<std::size_t>(lanes[1])], kLow, _mm_cvtps_pd(z));
    const __m128d high = decibelsApproximation2(table[static_cast<std::size_t>(lanes[2])],
                                                table[static_cast<std::size_t>(lanes[3])], kHigh,
                                                _mm_cvtps_pd(_mm_movehl_ps(z, z)));
    // Any lane that is out of domain or unsafe sends all four lanes through the scalar form.
    const int safe = (safeLanes(low) | (safeLanes(high) << 2)) & _mm_movemask_ps(_mm_castsi128_ps(inDomain));
    if (safe == 15)
        return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
    alignas(16) float values[4];
    _mm_store_ps(values, gain);
    for (float& v : values)
        v = gainToDecibels(v);
    return _mm_load_ps(values);
}

void VrelExactMath::gainToDecibelsBlock(const float* gain, float* db, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(db + i, gainToDecibels4(_mm_loadu_ps(gain + i)));
    for (; i < n; ++i)
        db[i] = gainToDecibels(gain[i]);
}

void VrelExactMath::magnitudesToDecibelsBlock(const float* magnitude, float* db, int n, float smallest,
                                              float floorDb) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(db + i, levelsOfMagnitudes4(_mm_loadu_ps(magnitude + i), smallest, floorDb, gainToDecibels4));
    for (; i < n; ++i)
    {
        const float m = magnitude[i];
        // A NaN, an infinity or a magnitude below smallest gives floorDb; any other result is
        // raised to at least floorDb.
        db[i] = (std::isfinite(m) && !(m < smallest)) ? std::max(gainToDecibels(m), floorDb) : floorDb;
    }
}

__m128 VrelExactMath::expFloat4Fallback(__m128 x, __m128 rounded, int lanes) noexcept
{
    alignas(16) float in[4];
    alignas(16) float out[4];
    _mm_store_ps(in, x);
    _mm_store_ps(out, rounded);
    // Bit k of lanes picks which results are recomputed with std::exp; for lanes = 5, lanes 0 and
    // 2 are replaced and lanes 1 and 3 keep rounded.
    for (int k = 0; k < 4; ++k)
        if ((lanes & (1 << k)) != 0)
            out[k] = std::exp(in[k]);
    return _mm_load_ps(out);
}
} // namespace tarvesh::dunmeresaucebuscomp
