// The width-generic mix kernel of VrelColorWrapper, for a lane-operations struct L
// (dsp::VectorLanes4 or dsp::VectorLanes8): each lane performs the float operations of the
// wrapper's four-sample weights and mixes, so either width gives the same bits. No include guard
// on purpose: VrelColorWrapper.cpp includes it once for four lanes and once inside its AVX2 region
// for eight (a template defined outside that region would not be compiled for AVX2). Include it
// nowhere else. No lambdas here (GCC would not give them AVX2).

/// VrelColorWrapper::weightForGain of L::kWidth gain-trace values: every segment's formula with
/// the same float operations, the one whose test the scalar version would pass selected.
template <class L>
typename L::Float weightsOfGains(typename L::Float gainTraceDb) noexcept
{
    using Float = typename L::Float;
    const Float g = L::bitXor(gainTraceDb, L::splat(-0.0f));
    const Float rising = L::mul(L::sub(g, L::splat(0.5f)), L::splat(0.0857142881f));
    const Float steep = L::add(L::splat(0.3f), L::mul(L::sub(g, L::splat(4.0f)), L::splat(0.29f)));
    const Float upper = L::add(L::splat(0.88f), L::mul(L::sub(g, L::splat(6.0f)), L::splat(0.086666666f)));
    const Float top = L::add(L::splat(1.14f), L::mul(L::sub(g, L::splat(9.0f)), L::splat(0.02f)));
    const Float falling = L::sub(
        L::splat(1.2f), L::mul(L::mul(L::splat(0.360000074f), L::sub(g, L::splat(12.0f))), L::splat(0.166666672f)));
    Float w = L::select(L::less(g, L::splat(18.0f)), falling, L::splat(0.84f));
    w = L::select(L::lessOrEqual(g, L::splat(12.0f)), top, w);
    w = L::select(L::less(g, L::splat(9.0f)), upper, w);
    w = L::select(L::less(g, L::splat(6.0f)), steep, w);
    w = L::select(L::less(g, L::splat(4.0f)), rising, w);
    w = L::bitAndNot(L::less(g, L::splat(0.5f)), w);
    // No reduction (or NaN) weighs nothing.
    return L::bitAnd(L::less(gainTraceDb, L::zero()), w);
}

/// The blends of samples from the first on, L::kWidth at a time: drive percentage (drivePct[i],
/// or heldDrivePct for every sample when drivePct is null) x 0.01 x the gain-trace weight (0
/// without a trace), clamped to 0..1 as std::clamp does (a NaN stays). Returns how many it did.
template <class L>
int mixLanes(const float* gainTrace, const float* drivePct, float heldDrivePct, float* mix, int n) noexcept
{
    using Float = typename L::Float;
    const Float zero = L::zero();
    const Float one = L::splat(1.0f);
    int i = 0;
    for (; i + L::kWidth <= n; i += L::kWidth)
    {
        const Float drive = drivePct != nullptr ? L::load(drivePct + i) : L::splat(heldDrivePct);
        const Float weight = gainTrace != nullptr ? weightsOfGains<L>(L::load(gainTrace + i)) : zero;
        const Float m = L::mul(L::mul(drive, L::splat(0.01f)), weight);
        L::store(mix + i, L::select(L::less(m, zero), zero, L::select(L::less(one, m), one, m)));
    }
    return i;
}
