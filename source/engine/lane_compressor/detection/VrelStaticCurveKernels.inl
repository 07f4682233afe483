// The width-generic kernel of VrelStaticCurveWrapper::Curve::gainsDb, for a lane-operations
// struct L (dsp::VectorLanes4 or dsp::VectorLanes8, or a struct derived from one): every lane
// performs gainDb's float operations at either width. No include guard on purpose: each file that
// includes it does so once for the four-lane form and once inside its AVX2 region for the
// eight-lane one (a template defined outside that region would not be compiled for AVX2), each
// time inside a namespace of its own. No lambdas here (GCC would not give them AVX2).

/// A curve's constants in every lane (of no use for a flat curve, whose gains are all +0).
template <class L>
struct CurveLanes
{
    using Float = typename L::Float;

    explicit CurveLanes(const VrelStaticCurveWrapper::Curve& curve) noexcept
        : thresholdLanes(L::splat(curve.thresholdDb)), slopeLanes(L::splat(curve.slopeMinusOne)),
          halfLanes(L::splat(curve.halfWidth)), twiceLanes(L::splat(curve.twiceWidth)),
          topLanes(L::splat(curve.kneeTop)), bottomLanes(L::splat(curve.kneeBottom)), hard(curve.width == 0.0f)
    {
    }

    Float threshold() const noexcept { return thresholdLanes; }
    Float slope() const noexcept { return slopeLanes; }
    Float half() const noexcept { return halfLanes; }
    Float twice() const noexcept { return twiceLanes; }
    Float top() const noexcept { return topLanes; }
    Float bottom() const noexcept { return bottomLanes; }
    bool hardKnee() const noexcept { return hard; }

    Float thresholdLanes, slopeLanes, halfLanes, twiceLanes, topLanes, bottomLanes;
    bool hard;
};

/// gainDb of a vector of levels; C gives the curve's constants in every lane (CurveLanes, or a
/// form that reads them from memory).
template <class L, class C>
typename L::Float curveGainOf(const C& curve, typename L::Float level) noexcept
{
    using Float = typename L::Float;
    const Float lowest = L::splat(-1000.0f);
    // NaN and anything below -1000 read as -1000 (max returns its second operand for a NaN);
    // above 1000 as 1000.
    const Float x = L::min(L::max(level, lowest), L::splat(1000.0f));
    const Float over = L::sub(x, curve.threshold());
    const Float above = L::mul(over, curve.slope());
    Float gain;
    if (curve.hardKnee())
    {
        gain = L::bitAnd(L::greater(x, curve.threshold()), above);
    }
    else
    {
        const Float isAbove = L::greater(x, curve.top());
        const Float inKnee = L::bitAndNot(isAbove, L::greaterOrEqual(x, curve.bottom()));
        gain = L::bitAnd(isAbove, above);
        // Levels seldom sit in the knee: its division only runs when one does.
        if (L::signBits(inKnee) != 0)
        {
            const Float into = L::add(over, curve.half());
            const Float knee = L::div(L::mul(L::mul(into, into), curve.slope()), curve.twice());
            gain = L::bitOr(gain, L::bitAnd(inKnee, knee));
        }
    }
    // Finite and negative (-inf < gain < 0, false for NaN) is limited to -1000; the rest gives +0.
    const Float usable =
        L::bitAnd(L::less(gain, L::zero()), L::greater(gain, L::splat(-std::numeric_limits<float>::infinity())));
    return L::bitAnd(usable, L::max(gain, lowest));
}

/// gainDb of levels, L::kWidth at a time, for as many whole vectors as n holds; returns how many
/// gains it wrote. curve must not be flat.
template <class L>
int curveGains(const VrelStaticCurveWrapper::Curve& curve, const float* levelsDb, float* gains, int n) noexcept
{
    const CurveLanes<L> lanes(curve);
    int i = 0;
    for (; i + L::kWidth <= n; i += L::kWidth)
        L::store(gains + i, curveGainOf<L>(lanes, L::load(levelsDb + i)));
    return i;
}
