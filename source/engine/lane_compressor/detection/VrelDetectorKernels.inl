// The width-generic passes of VrelDetectorWrapper, for a lane-operations struct L
// (dsp::VectorLanes4 or dsp::VectorLanes8): each lane performs the float operations of the
// scalar rules, so either width gives the same bits. No include guard on purpose:
// VrelDetectorWrapper.cpp includes it once for four lanes and once inside its AVX2 region for
// eight (a template defined outside that region would not be compiled for AVX2), after the
// constants it uses. Include it nowhere else. No lambdas here (GCC would not give them AVX2).

/// Lanes that are finite and at least the floor (false for NaN).
template <class L>
typename L::Float usableLevelLanes(typename L::Float db) noexcept
{
    const typename L::Float finite = L::equal(L::sub(db, db), L::zero());
    return L::bitAnd(finite, L::greaterOrEqual(db, L::splat(VrelDetectorWrapper::kFloorDb)));
}

/// The parts of the mean-square step that do not depend on the running value for L::kWidth
/// samples x: |x| to magnitudes and gains x squareOf(x) to weighted.
template <class L>
[[gnu::always_inline]] inline void weighSquaresOf(typename L::Float x, typename L::Float gains,
                                                  typename L::Float& magnitudes,
                                                  typename L::Float& weighted) noexcept
{
    using Float = typename L::Float;
    const Float m = L::abs(x);
    magnitudes = m;
    // squareOf: 0 where x is not finite, the ceiling above the largest squared magnitude.
    const Float finite = L::equal(L::sub(x, x), L::zero());
    const Float large = L::greater(m, L::splat(kLargestSquaredMagnitude));
    const Float square = L::select(large, L::splat(kSquareCeiling), L::mul(x, x));
    weighted = L::mul(gains, L::bitAnd(finite, square));
}

/// weighSquaresOf from the first sample on, L::kWidth at a time. Returns how many samples it did.
template <class L>
int weighSquaresLanes(const float* samples, float gain, float* magnitudes, float* weighted, int count) noexcept
{
    using Float = typename L::Float;
    const Float gains = L::splat(gain);
    int i = 0;
    for (; i + L::kWidth <= count; i += L::kWidth)
    {
        Float m;
        Float w;
        weighSquaresOf<L>(L::load(samples + i), gains, m, w);
        L::store(magnitudes + i, m);
        L::store(weighted + i, w);
    }
    return i;
}

/// blendDb of L::kWidth samples, non-finite results replaced by the floor.
template <class L>
[[gnu::always_inline]] inline typename L::Float blendOf(typename L::Float peak, typename L::Float rms) noexcept
{
    using Float = typename L::Float;
    const Float peakTerm = L::select(usableLevelLanes<L>(peak), L::mul(L::splat(0.65f), peak), L::splat(-78.0f));
    // std::max(a, b) keeps a unless a < b: max(b, a) does the same, NaN and signed zeros included.
    const Float body = L::max(rms, L::sub(peak, L::splat(3.5f)));
    const Float bodyTerm = L::select(usableLevelLanes<L>(body), L::mul(L::splat(0.35f), body), L::splat(-42.0f));
    const Float sum = L::add(peakTerm, bodyTerm);
    const Float finite = L::equal(L::sub(sum, sum), L::zero());
    return L::select(finite, sum, L::splat(VrelDetectorWrapper::kFloorDb));
}

/// blendOf the samples from the first on, L::kWidth at a time. Returns how many samples it did.
template <class L>
int blendLevelsLanes(const float* peakDb, const float* rmsDb, float* level, int n) noexcept
{
    int i = 0;
    for (; i + L::kWidth <= n; i += L::kWidth)
        L::store(level + i, blendOf<L>(L::load(peakDb + i), L::load(rmsDb + i)));
    return i;
}
