// The width-generic passes of VrelSafetyWrapper, for a lane-operations struct L
// (dsp::VectorLanes4 or dsp::VectorLanes8): each lane performs the comparisons and bit operations
// of the scalar rules, so either width gives the same flags and samples. No include guard on
// purpose: VrelSafetyWrapper.cpp includes it once for four lanes and once inside its AVX2 region
// for eight (a template defined outside that region would not be compiled for AVX2). Include it
// nowhere else. No lambdas here (GCC would not give them AVX2).

/// Looks at samples from the first on, L::kWidth at a time, and clears the survey's flags a
/// sample breaks: `quiet` above -3 dBFS (or NaN), `clean` for a sample the gain-1 repair would
/// change (non-finite, or non-zero below the flush level). Returns how many it looked at.
template <class L>
int quietAndCleanLanes(const float* x, int n, float flushLevel, ChannelSurvey& survey) noexcept
{
    using Float = typename L::Float;
    const Float hot = L::splat(VrelSafetyWrapper::kHotLevel);
    const Float infinity = L::splat(std::numeric_limits<float>::infinity());
    const Float flush = L::splat(flushLevel);
    const Float zero = L::zero();
    Float quietLanes = L::equal(zero, zero);
    Float cleanLanes = quietLanes;
    int i = 0;
    for (; i + L::kWidth <= n; i += L::kWidth)
    {
        const Float v = L::load(x + i);
        const Float a = L::abs(v);
        quietLanes = L::bitAnd(quietLanes, L::lessOrEqual(a, hot));
        cleanLanes = L::bitAnd(cleanLanes, L::bitOr(L::bitAnd(L::less(a, infinity), L::greaterOrEqual(a, flush)),
                                                    L::equal(v, zero)));
    }
    survey.quiet = survey.quiet && L::signBits(quietLanes) == L::kAllLanes;
    survey.clean = survey.clean && L::signBits(cleanLanes) == L::kAllLanes;
    return i;
}

/// Clears `inRange` for a sample above +36 dBFS and `finite` for NaN or infinity (a NaN clears
/// both), L::kWidth samples at a time from the first on. Returns how many it looked at.
template <class L>
int reachLanes(const float* x, int n, ChannelSurvey& survey) noexcept
{
    using Float = typename L::Float;
    const Float overRange = L::splat(VrelSafetyWrapper::kOverRangeLevel);
    const Float infinity = L::splat(std::numeric_limits<float>::infinity());
    Float inRangeLanes = L::equal(L::zero(), L::zero());
    Float finiteLanes = inRangeLanes;
    int i = 0;
    for (; i + L::kWidth <= n; i += L::kWidth)
    {
        const Float a = L::abs(L::load(x + i));
        inRangeLanes = L::bitAnd(inRangeLanes, L::lessOrEqual(a, overRange));
        finiteLanes = L::bitAnd(finiteLanes, L::less(a, infinity));
    }
    survey.inRange = survey.inRange && L::signBits(inRangeLanes) == L::kAllLanes;
    survey.finite = survey.finite && L::signBits(finiteLanes) == L::kAllLanes;
    return i;
}

/// The whole survey of one channel: the widest lanes first, then four, then one at a time. A
/// quiet channel is finite and in range without a second look.
template <class L>
ChannelSurvey surveyChannel(const float* x, int n, float flushLevel) noexcept
{
    ChannelSurvey survey;
    int i = quietAndCleanLanes<L>(x, n, flushLevel, survey);
    if (i < n)
    {
        if constexpr (L::kWidth > 4)
            i += quietAndCleanLanes<tarvesh::dsp::VectorLanes4>(x + i, n - i, flushLevel, survey);
        for (; i < n; ++i)
        {
            const float a = std::fabs(x[i]);
            survey.quiet = survey.quiet && a <= VrelSafetyWrapper::kHotLevel;
            survey.clean = survey.clean &&
                           ((a < std::numeric_limits<float>::infinity() && a >= flushLevel) || x[i] == 0.0f);
        }
    }
    if (survey.quiet)
        return survey;
    i = reachLanes<L>(x, n, survey);
    if (i == n)
        return survey;
    if constexpr (L::kWidth > 4)
        i += reachLanes<tarvesh::dsp::VectorLanes4>(x + i, n - i, survey);
    for (; i < n; ++i)
    {
        const float a = std::fabs(x[i]);
        survey.inRange = survey.inRange && a <= VrelSafetyWrapper::kOverRangeLevel;
        survey.finite = survey.finite && a < std::numeric_limits<float>::infinity();
    }
    return survey;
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

/// The surveys of the channels, one each.
template <class L>
void surveyChannels(const float* const* channels, int channelCount, int n, float flushLevel,
                    ChannelSurvey* surveys) noexcept
{
    for (int k = 0; k < channelCount; ++k)
        surveys[k] = surveyChannel<L>(channels[k], n, flushLevel);
}
