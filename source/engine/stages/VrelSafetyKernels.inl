// The width-generic passes of VrelSafetyWrapper, for a lane-operations struct L
// (dsp::VectorLanes4 or dsp::VectorLanes8): each lane performs the comparisons and bit operations
// of the scalar rules, so either width gives the same flags and samples. No include guard on
// purpose: VrelSafetyWrapper.cpp includes it once for four lanes and once inside its AVX2 region
// for eight (a template defined outside that region would not be compiled for AVX2). Include it
// nowhere else. No lambdas here (GCC would not give them AVX2).

/// Looks at samples from the first on, L::kWidth at a time: clears `quiet` when one is above
/// -3 dBFS and `inRange` when one is above +36 dBFS (a NaN clears both). Returns how many it
/// looked at.
template <class L>
int reachLanes(const float* x, int n, bool& quiet, bool& inRange) noexcept
{
    using Float = typename L::Float;
    const Float hot = L::splat(VrelSafetyWrapper::kHotLevel);
    const Float overRange = L::splat(VrelSafetyWrapper::kOverRangeLevel);
    Float quietLanes = L::equal(L::zero(), L::zero());
    Float inRangeLanes = quietLanes;
    int i = 0;
    for (; i + L::kWidth <= n; i += L::kWidth)
    {
        const Float a = L::abs(L::load(x + i));
        quietLanes = L::bitAnd(quietLanes, L::lessOrEqual(a, hot));
        inRangeLanes = L::bitAnd(inRangeLanes, L::lessOrEqual(a, overRange));
    }
    quiet = quiet && L::signBits(quietLanes) == L::kAllLanes;
    inRange = inRange && L::signBits(inRangeLanes) == L::kAllLanes;
    return i;
}

/// The gain-1 rule of applyFinalSafety on samples from the first on, L::kWidth at a time: a
/// non-finite sample becomes +0 (and sets nonFinite), a non-zero one below the flush level +0,
/// any other stays. Returns how many it did.
template <class L>
int repairLanes(float* x, int n, float flushLevel, bool& nonFinite) noexcept
{
    using Float = typename L::Float;
    const Float flush = L::splat(flushLevel);
    const Float infinity = L::splat(std::numeric_limits<float>::infinity());
    const Float zero = L::zero();
    Float finiteLanes = L::equal(zero, zero);
    int i = 0;
    for (; i + L::kWidth <= n; i += L::kWidth)
    {
        const Float v = L::load(x + i);
        const Float a = L::abs(v);
        const Float finite = L::less(a, infinity); // false for NaN too
        const Float keep = L::bitOr(L::bitAnd(finite, L::greaterOrEqual(a, flush)), L::equal(v, zero));
        L::store(x + i, L::bitAnd(v, keep));
        finiteLanes = L::bitAnd(finiteLanes, finite);
    }
    nonFinite = nonFinite || L::signBits(finiteLanes) != L::kAllLanes;
    return i;
}
