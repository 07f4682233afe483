// The width-generic loops of VrelSignalPathWalks, for a lane-operations struct L
// (dsp::VectorLanes4 or dsp::VectorLanes8): each lane performs the float operations and
// comparisons of the scalar rules, so either width gives the same samples and surveys. No include
// guard on purpose: VrelSignalPathWalks.cpp includes it once for four lanes and once inside its
// AVX2 region for eight. Include it nowhere else. No lambdas here (GCC would not give them AVX2).

/// The flags of a safety survey (VrelSafetyWrapper::surveySample) over lanes of samples.
template <class L>
struct SurveyLanes
{
    using Float = typename L::Float;
    Float hot;
    Float overRange;
    Float infinity;
    Float flush;
    Float zero;
    Float quiet;
    Float inRange;
    Float finite;
    Float clean;

    // Written out (no member initializers): an implicit constructor might miss the wide target.
    SurveyLanes() noexcept
        : hot(L::splat(VrelSafetyWrapper::kHotLevel)), overRange(L::splat(VrelSafetyWrapper::kOverRangeLevel)),
          infinity(L::splat(std::numeric_limits<float>::infinity())), flush(L::splat(VrelSafetyWrapper::kFlushLevel)),
          zero(L::zero()), quiet(L::equal(zero, zero)), inRange(quiet), finite(quiet), clean(quiet)
    {
    }

    /// Every flag back to true, for the next channel.
    void restart() noexcept
    {
        quiet = L::equal(zero, zero);
        inRange = quiet;
        finite = quiet;
        clean = quiet;
    }

    void add(Float v) noexcept
    {
        const Float a = L::abs(v);
        const Float isFinite = L::less(a, infinity); // false for NaN too
        quiet = L::bitAnd(quiet, L::lessOrEqual(a, hot));
        inRange = L::bitAnd(inRange, L::lessOrEqual(a, overRange));
        finite = L::bitAnd(finite, isFinite);
        clean = L::bitAnd(clean, L::bitOr(L::bitAnd(isFinite, L::greaterOrEqual(a, flush)), L::equal(v, zero)));
    }

    void into(ChannelSurvey& survey) const noexcept
    {
        survey.quiet = survey.quiet && L::signBits(quiet) == L::kAllLanes;
        // In range, finite and clean all through (the usual channel) leaves those three as they
        // were: one look for the three.
        if (L::signBits(L::bitAnd(L::bitAnd(inRange, finite), clean)) == L::kAllLanes)
            return;
        survey.inRange = survey.inRange && L::signBits(inRange) == L::kAllLanes;
        survey.finite = survey.finite && L::signBits(finite) == L::kAllLanes;
        survey.clean = survey.clean && L::signBits(clean) == L::kAllLanes;
    }
};

/// Copies each of the channels of x to work (and to dry when kDry), L::kWidth samples at a time
/// from the first on, surveying them into surveys; the lane constants are set up once for all
/// channels. Returns how many samples of each it did.
template <class L, bool kDry>
int copySurveyedLanes(const float* const* x, float* const* work, float* const* dry, int channels, int n,
                      ChannelSurvey* surveys) noexcept
{
    SurveyLanes<L> lanes;
    int i = 0;
    for (int k = 0; k < channels; ++k)
    {
        lanes.restart();
        // Held apart from the arrays: a store could write over them for all the compiler knows.
        const float* from = x[k];
        float* to = work[k];
        float* dryTo = kDry ? dry[k] : nullptr;
        for (i = 0; i + L::kWidth <= n; i += L::kWidth)
        {
            const typename L::Float v = L::load(from + i);
            L::store(to + i, v);
            if constexpr (kDry)
                L::store(dryTo + i, v);
            lanes.add(v);
        }
        lanes.into(surveys[k]);
    }
    return i;
}

/// The processed signal from makeup on, for each of the channels, L::kWidth samples at a time
/// from the first on: the wet sample times the makeup gain (kMakeup), mixed with the dry one as
/// the mix mode says, turned to 0 when not finite (the output trim at unity), written to out and
/// surveyed into surveys; the lane constants are set up once for all channels. Returns how many
/// samples of each it did.
template <class L, bool kMakeup, int kMix>
int finishLanes(const float* const* wet, const float* const* dry, float* const* out, int channels, int n,
                float gain, float wetFraction, ChannelSurvey* surveys) noexcept
{
    using Float = typename L::Float;
    SurveyLanes<L> lanes;
    const Float g = L::splat(gain);
    const Float b = L::splat(wetFraction);
    const Float dryShare = L::splat(1.0f - wetFraction);
    int i = 0;
    for (int k = 0; k < channels; ++k)
    {
        lanes.restart();
        // Held apart from the arrays: a store could write over them for all the compiler knows.
        const float* wetFrom = wet[k];
        const float* dryFrom = dry[k];
        float* to = out[k];
        for (i = 0; i + L::kWidth <= n; i += L::kWidth)
        {
            Float v;
            if constexpr (kMix == kDryOnly)
            {
                v = L::load(dryFrom + i);
            }
            else
            {
                v = L::load(wetFrom + i);
                if constexpr (kMakeup)
                    v = L::mul(v, g);
                if constexpr (kMix == kBlend)
                    v = L::add(L::mul(L::load(dryFrom + i), dryShare), L::mul(v, b));
            }
            v = L::bitAnd(v, L::less(L::abs(v), lanes.infinity));
            L::store(to + i, v);
            lanes.add(v);
        }
        lanes.into(surveys[k]);
    }
    return i;
}
