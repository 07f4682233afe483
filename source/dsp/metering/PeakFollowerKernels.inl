// The width-generic peak-follower kernel of PeakFollowerBank, for a lane-operations struct L
// (dsp::VectorLanes4 or dsp::VectorLanes8): one follower per lane, each lane performing the float
// and double operations of the core's own block ingest at either width. No include guard on
// purpose: PeakFollowerBank.cpp includes it once for the four-lane groups and once inside its
// AVX2 region for the eight-lane ones (a template defined outside that region would not be
// compiled for AVX2). Include it nowhere else. No lambdas here (GCC would not give them AVX2).

/// One vector group's running state.
template <class L>
struct FollowerGroup
{
    typename L::Float e;
    typename L::Float r;
    typename L::Float attackXorRelease; // the select below flips r into a where the attack applies
    typename L::Float clip;
    typename L::Double sumLow;
    typename L::Double sumHigh;
};

/// x where finite, +0 elsewhere (x - x is 0 only for finite x).
template <class L>
typename L::Float finiteOrZero(typename L::Float x) noexcept
{
    return L::bitAnd(x, L::equal(L::sub(x, x), L::zero()));
}

/// One frame of a group's followers: lane f holds follower f's samples (x1 only when kStereo).
template <class L, bool kStereo>
[[gnu::always_inline]] inline void followFrame(FollowerGroup<L>& group, typename L::Float x0, typename L::Float x1) noexcept
{
    using Float = typename L::Float;
    using Double = typename L::Double;
    const Float threshold = L::splat(LevelAndGainReductionMeterCore::kClipThreshold);
    // Non-finite samples read as silence: no peak, no square.
    x0 = finiteOrZero<L>(x0);
    const Float m0 = L::abs(x0);
    Float peak = m0;
    Float over = L::greater(m0, threshold);
    const Double x0Low = L::widenLow(x0);
    const Double x0High = L::widenHigh(x0);
    group.sumLow = L::addDouble(group.sumLow, L::mulDouble(x0Low, x0Low));
    group.sumHigh = L::addDouble(group.sumHigh, L::mulDouble(x0High, x0High));
    if constexpr (kStereo)
    {
        // The second channel is read after the first (+0 for one channel adds nothing).
        x1 = finiteOrZero<L>(x1);
        const Float m1 = L::abs(x1);
        peak = L::max(m1, m0); // m1 > m0 ? m1 : m0, the reading order's maximum
        over = L::bitOr(over, L::greater(m1, threshold));
        const Double x1Low = L::widenLow(x1);
        const Double x1High = L::widenHigh(x1);
        group.sumLow = L::addDouble(group.sumLow, L::mulDouble(x1Low, x1Low));
        group.sumHigh = L::addDouble(group.sumHigh, L::mulDouble(x1High, x1High));
    }
    group.clip = L::bitOr(group.clip, over);
    // env = flush(peak + k (env - peak)), k the attack while env <= peak: r with the bits of
    // a ^ r flipped is a.
    const Float k = L::bitXor(group.r, L::bitAnd(L::lessOrEqual(group.e, peak), group.attackXorRelease));
    const Float next = L::add(peak, L::mul(k, L::sub(group.e, peak)));
    // |next| < smallest normal, compared on the bits (a NaN's magnitude bits are larger).
    const typename L::Int below =
        L::greaterInt(L::splatInt(std::bit_cast<std::int32_t>(kSmallestNormal)), L::asInt(L::abs(next)));
    group.e = L::bitAndNot(L::asFloat(below), next);
}

/// followFrame of groups g.. of kGroups, frame t of each group's four.
template <class L, unsigned kStereoMask, int kGroups, int g = 0>
[[gnu::always_inline]] inline void followFrameOfGroups(FollowerGroup<L>* groups, const typename L::Float (*x0)[4],
                         const typename L::Float (*x1)[4], int t) noexcept
{
    if constexpr (g < kGroups)
    {
        followFrame<L, ((kStereoMask >> g) & 1u) != 0>(groups[g], x0[g][t], x1[g][t]);
        followFrameOfGroups<L, kStereoMask, kGroups, g + 1>(groups, x0, x1, t);
    }
}

/// The lanes of kGroups vector groups (L::kWidth each) moved over the frames in place, all
/// groups in one pass so that their envelope recursions overlap; every lane of those groups gets
/// its findings. Bit g of kStereoMask is set when a lane of group g reads two channels.
template <class L, int kGroups, unsigned kStereoMask>
void runFollowerGroups(PeakFollowerBank::Lanes& lanes, int frameCount, PeakFollowerBank::LaneFindings& findings) noexcept
{
    constexpr int kWidth = L::kWidth;
    constexpr int kLanes = kWidth * kGroups;
    static_assert(kLanes <= PeakFollowerBank::Lanes::kCount);
    using Float = typename L::Float;
    const float* const* first = lanes.first.data();
    const float* const* second = lanes.second.data();

    FollowerGroup<L> groups[kGroups];
    for (int g = 0; g < kGroups; ++g)
    {
        const Float a = L::load(lanes.attack.data() + kWidth * g);
        groups[g].r = L::load(lanes.release.data() + kWidth * g);
        groups[g].attackXorRelease = L::bitXor(a, groups[g].r);
        groups[g].e = L::load(lanes.envelope.data() + kWidth * g);
        groups[g].clip = L::zero();
        groups[g].sumLow = L::zeroDouble();
        groups[g].sumHigh = L::zeroDouble();
    }

    // Four frames of every group at a time, turned so that each vector holds one frame.
    Float x0[kGroups][4];
    Float x1[kGroups][4];
    for (int g = 0; g < kGroups; ++g)
        for (int t = 0; t < 4; ++t)
            x1[g][t] = L::zero();
    int j = 0;
    for (; j + 4 <= frameCount; j += 4)
    {
        for (int g = 0; g < kGroups; ++g)
        {
            L::loadFrames(first + kWidth * g, j, x0[g]);
            if (((kStereoMask >> g) & 1u) != 0)
                L::loadFrames(second + kWidth * g, j, x1[g]);
        }
        for (int t = 0; t < 4; ++t)
            followFrameOfGroups<L, kStereoMask, kGroups>(groups, x0, x1, t);
    }
    for (; j < frameCount; ++j)
    {
        alignas(32) std::array<float, kLanes> a0{};
        alignas(32) std::array<float, kLanes> a1{};
        for (std::size_t c = 0; c < kLanes; ++c)
        {
            a0[c] = first[c] != nullptr ? first[c][j] : 0.0f;
            a1[c] = second[c] != nullptr ? second[c][j] : 0.0f;
        }
        for (int g = 0; g < kGroups; ++g)
        {
            x0[g][0] = L::load(a0.data() + kWidth * g);
            x1[g][0] = L::load(a1.data() + kWidth * g);
        }
        followFrameOfGroups<L, kStereoMask, kGroups>(groups, x0, x1, 0);
    }

    for (int g = 0; g < kGroups; ++g)
    {
        L::store(lanes.envelope.data() + kWidth * g, groups[g].e);
        L::store(findings.clipMask.data() + kWidth * g, groups[g].clip);
        L::storeDouble(findings.sumSquares.data() + kWidth * g, groups[g].sumLow);
        L::storeDouble(findings.sumSquares.data() + kWidth * g + kWidth / 2, groups[g].sumHigh);
    }
}

/// runFollowerGroups of kGroups groups with the instantiation of stereoMask (tried upwards from
/// kStereoMask).
template <class L, int kGroups, unsigned kStereoMask = 0>
void runFollowerGroupsOfMask(unsigned stereoMask, PeakFollowerBank::Lanes& lanes, int frameCount,
                             PeakFollowerBank::LaneFindings& findings) noexcept
{
    if constexpr (kStereoMask + 1 < (1u << kGroups))
    {
        if (stereoMask != kStereoMask)
        {
            runFollowerGroupsOfMask<L, kGroups, kStereoMask + 1>(stereoMask, lanes, frameCount, findings);
            return;
        }
    }
    runFollowerGroups<L, kGroups, kStereoMask>(lanes, frameCount, findings);
}

/// Lanes 0..count-1 (1..kMaxFollowers) in groups of L::kWidth, with the rest of the last group.
template <class L, int kGroups = 1>
void followInGroups(PeakFollowerBank::Lanes& lanes, int count, int frameCount,
                    PeakFollowerBank::LaneFindings& findings) noexcept
{
    constexpr int kMaxGroups = (PeakFollowerBank::kMaxFollowers + L::kWidth - 1) / L::kWidth;
    if constexpr (kGroups < kMaxGroups)
    {
        if (count > kGroups * L::kWidth)
        {
            followInGroups<L, kGroups + 1>(lanes, count, frameCount, findings);
            return;
        }
    }
    unsigned stereoMask = 0;
    for (int lane = 0; lane < kGroups * L::kWidth; ++lane)
        if (lanes.second[static_cast<std::size_t>(lane)] != nullptr)
            stereoMask |= 1u << (lane / L::kWidth);
    runFollowerGroupsOfMask<L, kGroups>(stereoMask, lanes, frameCount, findings);
}
