// VrelExactMath::expFloat4 on eight lanes of AVX2 registers. Include this file only inside an
// anonymous namespace of a .cpp, between KBC_WIDE_VECTOR_REGION_BEGIN and _END (or the
// AVX-512 KBC_WIDE_MASK_VECTOR_REGION_BEGIN and _END; dsp/WideVectorRegion.h) and after
// VrelExactMath.h and <immintrin.h>, and call it only where tarvesh::dsp::wideVectorsAvailable()
// (or wideMaskVectorsAvailable()) said yes: it includes nothing itself, so no header is
// compiled for the wider target.
//
// Every lane performs expFloat4's double operations (the same products and sums of the same
// operands) and the same rounding check, so each lane returns libm's expf bits exactly as
// expFloat4 does; the rare lanes near a float midpoint go to expFloat4's own fallback.

/// VrelExactMath::exp2TableScale2 of four doubles whose low bits hold k.
__m256d exp2TableScale4(__m256i kBits) noexcept
{
    alignas(32) std::uint64_t k[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(k), kBits);
    const auto& table = detail::kExactMathExp2Table;
    const __m256i scale =
        _mm256_set_epi64x(static_cast<long long>(table[k[3] & 31]), static_cast<long long>(table[k[2] & 31]),
                          static_cast<long long>(table[k[1] & 31]), static_cast<long long>(table[k[0] & 31]));
    return _mm256_castsi256_pd(_mm256_add_epi64(scale, _mm256_slli_epi64(kBits, 47)));
}

/// VrelExactMath::expOfFloat2 of four doubles.
__m256d expOfFloat4d(__m256d x) noexcept
{
    using M = VrelExactMath;
    const __m256d z = _mm256_mul_pd(x, _mm256_set1_pd(M::kThirtyTwoOverLn2));
    const __m256d shifted = _mm256_add_pd(z, _mm256_set1_pd(M::kRoundingShift));
    const __m256i kBits = _mm256_castpd_si256(shifted);
    const __m256d r = _mm256_sub_pd(z, _mm256_sub_pd(shifted, _mm256_set1_pd(M::kRoundingShift)));
    const __m256d scale = exp2TableScale4(kBits);
    // (No lambda for the coefficients: GCC compiles a lambda without the region's target.)
    const double* c = M::kExp2Over32Series;
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d head = _mm256_add_pd(_mm256_add_pd(_mm256_set1_pd(c[0]), _mm256_mul_pd(r, _mm256_set1_pd(c[1]))),
                                       _mm256_mul_pd(r2, _mm256_set1_pd(c[2])));
    const __m256d tail = _mm256_mul_pd(_mm256_mul_pd(r2, r),
                                       _mm256_add_pd(_mm256_set1_pd(c[3]), _mm256_mul_pd(r, _mm256_set1_pd(c[4]))));
    return _mm256_mul_pd(scale, _mm256_add_pd(head, tail));
}

/// VrelExactMath::expOfSmall2 of four doubles.
__m256d expOfSmall4d(__m256d x) noexcept
{
    const __m256d x2 = _mm256_mul_pd(x, x);
    const __m256d head = _mm256_add_pd(_mm256_add_pd(_mm256_set1_pd(1.0), x), _mm256_mul_pd(x2, _mm256_set1_pd(0.5)));
    const __m256d tail = _mm256_mul_pd(
        _mm256_mul_pd(x2, x), _mm256_add_pd(_mm256_set1_pd(1.0 / 6.0), _mm256_mul_pd(x, _mm256_set1_pd(1.0 / 24.0))));
    return _mm256_add_pd(head, tail);
}

/// expFloat8's rare path: rounded with std::exp(x) in the lanes set in `lanes` (bits 0..7), by
/// expFloat4's own fallback on each half.
[[gnu::noinline]] __m256 expFloat8Fallback(__m256 x, __m256 rounded, int lanes) noexcept
{
    __m128 low = _mm256_castps256_ps128(rounded);
    __m128 high = _mm256_extractf128_ps(rounded, 1);
    if ((lanes & 15) != 0)
        low = VrelExactMath::expFloat4Fallback(_mm256_castps256_ps128(x), low, lanes & 15);
    if ((lanes >> 4) != 0)
        high = VrelExactMath::expFloat4Fallback(_mm256_extractf128_ps(x, 1), high, lanes >> 4);
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

/// std::exp(x) of the eight float lanes of x (libm's expf), bit for bit: expFloat4 of each half.
__m256 expFloat8(__m256 x) noexcept
{
    using M = VrelExactMath;
    const __m256d xLow = _mm256_cvtps_pd(_mm256_castps256_ps128(x));
    const __m256d xHigh = _mm256_cvtps_pd(_mm256_extractf128_ps(x, 1));
    // The short series when every lane's argument is small, as expFloat4 chooses per four.
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x);
    const bool small =
        _mm256_movemask_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(M::kSmallExpArgument), _CMP_LE_OQ)) == 0xff;
    const __m256d low = small ? expOfSmall4d(xLow) : expOfFloat4d(xLow);
    const __m256d high = small ? expOfSmall4d(xHigh) : expOfFloat4d(xHigh);
    // The low 32-bit word of each double holds its 29 dropped bits: gather the eight words in
    // lane order (the shuffle interleaves the halves per 128 bits, the permute restores them).
    const __m256i words = _mm256_permute4x64_epi64(
        _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castpd_ps(low), _mm256_castpd_ps(high), _MM_SHUFFLE(2, 0, 2, 0))),
        _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i dropped =
        _mm256_sub_epi32(_mm256_and_si256(words, _mm256_set1_epi32(0x1fffffff)), _mm256_set1_epi32(0x10000000));
    const __m256i safe = _mm256_or_si256(_mm256_cmpgt_epi32(dropped, _mm256_set1_epi32(M::kFloatExpMargin)),
                                         _mm256_cmpgt_epi32(_mm256_set1_epi32(-M::kFloatExpMargin), dropped));
    // A NaN fails both compares.
    const __m256 inDomain =
        _mm256_and_ps(_mm256_cmp_ps(x, _mm256_set1_ps(static_cast<float>(M::kExpLowest)), _CMP_GE_OQ),
                      _mm256_cmp_ps(x, _mm256_set1_ps(static_cast<float>(M::kExpHighest)), _CMP_LE_OQ));
    const __m256 rounded = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high), 1);
    const int fallback = ~_mm256_movemask_ps(_mm256_and_ps(_mm256_castsi256_ps(safe), inDomain)) & 0xff;
    if (fallback == 0) [[likely]]
        return rounded;
    return expFloat8Fallback(x, rounded, fallback);
}
