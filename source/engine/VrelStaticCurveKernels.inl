// The width-generic kernel of VrelStaticCurveWrapper::Curve::gainsDb, for a lane-operations
// struct L (dsp::VectorLanes4 or dsp::VectorLanes8): every lane performs gainDb's float
// operations at either width. No include guard on purpose: VrelStaticCurveWrapper.cpp includes it
// once for the four-lane loop and once inside its AVX2 region for the eight-lane one (a template
// defined outside that region would not be compiled for AVX2). Include it nowhere else. No
// lambdas here (GCC would not give them AVX2).

/// gainDb of levels, L::kWidth at a time, for as many whole vectors as n holds; returns how many
/// gains it wrote. curve must not be flat.
template <class L>
int curveGains(const VrelStaticCurveWrapper::Curve& curve, const float* levelsDb, float* gains, int n) noexcept
{
    using Float = typename L::Float;
    const Float zero = L::splat(0.0f);
    const Float lowest = L::splat(-1000.0f);
    const Float highest = L::splat(1000.0f);
    const Float minusInfinity = L::splat(-std::numeric_limits<float>::infinity());
    const Float threshold = L::splat(curve.thresholdDb);
    const Float slope = L::splat(curve.slopeMinusOne);
    const Float half = L::splat(curve.halfWidth);
    const Float twice = L::splat(curve.twiceWidth);
    const Float top = L::splat(curve.kneeTop);
    const Float bottom = L::splat(curve.kneeBottom);
    const bool hardKnee = curve.width == 0.0f;
    int i = 0;
    for (; i + L::kWidth <= n; i += L::kWidth)
    {
        // NaN and anything below -1000 read as -1000 (max returns its second operand for a
        // NaN); above 1000 as 1000.
        const Float x = L::min(L::max(L::load(levelsDb + i), lowest), highest);
        const Float over = L::sub(x, threshold);
        const Float above = L::mul(over, slope);
        Float gain;
        if (hardKnee)
        {
            gain = L::bitAnd(L::greater(x, threshold), above);
        }
        else
        {
            const Float isAbove = L::greater(x, top);
            const Float inKnee = L::bitAndNot(isAbove, L::greaterOrEqual(x, bottom));
            gain = L::bitAnd(isAbove, above);
            // Levels seldom sit in the knee: its division only runs when one does.
            if (L::signBits(inKnee) != 0)
            {
                const Float into = L::add(over, half);
                const Float knee = L::div(L::mul(L::mul(into, into), slope), twice);
                gain = L::bitOr(gain, L::bitAnd(inKnee, knee));
            }
        }
        // Finite and negative (-inf < gain < 0, false for NaN) is limited to -1000; the rest
        // gives +0.
        const Float usable = L::bitAnd(L::less(gain, zero), L::greater(gain, minusInfinity));
        L::store(gains + i, L::bitAnd(usable, L::max(gain, lowest)));
    }
    return i;
}
