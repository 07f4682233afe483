// The width-generic kernels of VrelFastMath, for a lane-operations struct L (dsp::VectorLanes4 or
// dsp::VectorLanes8): every lane performs the same float operations at either width.
// No include guard on purpose: VrelFastMath.h includes this once for the four-lane forms, and
// VrelFastMath.cpp (and VrelDetectorWrapper.cpp, whose fused level pass converts as
// magnitudesToDecibelsRows does, and VrelGainSplit.cpp, which applies the gains it converts)
// include it again inside their AVX2 regions for eight-lane kernels (a template defined outside
// that region would not be compiled for AVX2). Include it nowhere else.
// Needs VrelFastMath's class definition first. No lambdas here (GCC would not give them AVX2).

/// gainToDecibels4's approximation in every lane; unusualLanes gets the mask of the lanes whose
/// gain is not a positive normal finite float (their result is replaced by the caller).
template <class L>
[[gnu::always_inline]] inline typename L::Float fastGainToDecibels(typename L::Float gain, int& unusualLanes) noexcept
{
    using C = VrelFastMath::Constants;
    using Float = typename L::Float;
    using Int = typename L::Int;
    const Int bits = L::asInt(gain);
    // Positive normal finite lanes (compared unsigned by flipping the sign bits).
    const Int flip = L::splatInt(static_cast<std::int32_t>(0x80000000u));
    const Int normal = L::greaterInt(L::splatInt(static_cast<std::int32_t>((0x7f800000u - 0x00800000u) ^ 0x80000000u)),
                                     L::xorInt(L::subInt(bits, L::splatInt(0x00800000)), flip));
    // x = 2^e m with m in [sqrt(1/2), sqrt(2)): offsetting by the bits of sqrt(1/2) before
    // splitting puts the mantissas above sqrt(2) into the next exponent.
    const Int exponent = L::template shiftRightArithmetic<23>(L::subInt(bits, L::splatInt(0x3f3504f3)));
    const Float m = L::asFloat(L::subInt(bits, L::template shiftLeft<23>(exponent)));
    // 20 log10 m = (20 / ln 10) 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.1716.
    const Float one = L::splat(1.0f);
    const Float s = L::div(L::sub(m, one), L::add(m, one));
    const Float s2 = L::mul(s, s);
    Float series = L::add(L::splat(C::kAtanh3), L::mul(s2, L::splat(C::kAtanh5)));
    series = L::add(L::splat(C::kAtanh1), L::mul(s2, series));
    unusualLanes = ~L::signBits(L::asFloat(normal)) & L::kAllLanes;
    return L::add(L::mul(L::toFloat(exponent), L::splat(C::kTwentyLog10Of2)), L::mul(s, series));
}

/// decibelsToGain4's approximation in every lane; unusualLanes gets the mask of the lanes
/// outside its domain (their result is replaced by the caller).
template <class L>
[[gnu::always_inline]] inline typename L::Float fastDecibelsToGain(typename L::Float db, int& unusualLanes) noexcept
{
    using C = VrelFastMath::Constants;
    using Float = typename L::Float;
    using Int = typename L::Int;
    // 10^(dB / 20) = 2^t, t = k + f with k the nearest integer and |f| <= 1/2.
    const Float t = L::mul(db, L::splat(C::kLog2OfTenOverTwenty));
    const Float inside = L::lessOrEqual(L::abs(t),
                                        L::splat(C::kLargestExponent)); // false for NaN
    // Lanes outside are replaced by the caller, whatever they hold.
    const Int kInteger = L::toNearestInt(t);
    // The constant's own rounding error, added back, keeps large levels accurate.
    const Float f = L::add(L::sub(t, L::toFloat(kInteger)), L::mul(db, L::splat(C::kLog2OfTenOverTwentyRest)));
    Float p = L::add(L::splat(C::kExp2[4]), L::mul(f, L::splat(C::kExp2[5])));
    p = L::add(L::splat(C::kExp2[3]), L::mul(f, p));
    p = L::add(L::splat(C::kExp2[2]), L::mul(f, p));
    p = L::add(L::splat(C::kExp2[1]), L::mul(f, p));
    p = L::add(L::splat(C::kExp2[0]), L::mul(f, p));
    p = L::add(L::splat(1.0f), L::mul(f, p));
    const Int scale = L::template shiftLeft<23>(L::addInt(kInteger, L::splatInt(127)));
    unusualLanes = ~L::signBits(inside) & L::kAllLanes;
    return L::mul(p, L::asFloat(scale));
}

/// The first half of magnitudesToDecibelsBlock's level rule: the levels of the usable magnitudes
/// (finite, not below smallest; the others converted as 1), before the floor rule (floorLevels)
/// and before the caller replaces the unusualLanes that fastGainToDecibels could not convert.
template <class L>
[[gnu::always_inline]] inline typename L::Float fastLevelsOfMagnitudes(typename L::Float m, typename L::Float smallest,
                                                                      typename L::Float& usable,
                                                                      int& unusualLanes) noexcept
{
    using Float = typename L::Float;
    // Magnitudes that take the floor are replaced by 1 so that the conversion stays fast.
    const Float finite = L::equal(L::sub(m, m), L::splat(0.0f));
    usable = L::bitAndNot(L::less(m, smallest), finite);
    return fastGainToDecibels<L>(L::select(usable, m, L::splat(1.0f)), unusualLanes);
}

/// The floor rule applied to converted levels: max(floorDb, converted) where usable, else the
/// floor (std::max(converted, floor) keeps converted unless converted < floor, as maxps(floor,
/// converted) does, NaN included).
template <class L>
[[gnu::always_inline]] inline typename L::Float floorLevels(typename L::Float converted, typename L::Float usable,
                                                           typename L::Float floorDb) noexcept
{
    return L::select(usable, L::max(floorDb, converted), floorDb);
}
