// The per-sample law of VrelBallisticsLanes for one vector width. Included by
// VrelBallisticsLanes.cpp once per width and target, each time inside its own namespace within
// an anonymous one (the 8-lane ones through VrelBallisticsLanesEight.inl, inside a wide target
// region), after every header it needs: it includes nothing itself, so no header's inline
// function is compiled for a wider target.
//
// V describes the vector: Float and Mask (float and int32 lanes of kWidth), splat, splatInt,
// bitsOf (one bit per lane), minOf / maxOf (minps / maxps of (b, a)) and expFloat (libm's expf
// of every lane, bit for bit). Every lane performs the same float operations whatever the
// width, so both instances give identical results.

/// The lanes' law over V's vectors (see VrelBallisticsLanes).
template <typename V>
struct VrelBallisticsLanesLaw
{
    using Float = typename V::Float;
    using Mask = typename V::Mask; ///< also the lanes' int32 counters
    using Stage = VrelBallisticsWrapper;
    using LaneState = Stage::LaneState;
    using Signal = VrelBallisticsLanes::Signal;

    static constexpr int kWidth = V::kWidth;
    static constexpr int kAllLanes = (1 << kWidth) - 1;
    static constexpr int kMaxGroups = VrelBallisticsLanes::kMaxSignals / kWidth;

    static Float splat(float v) noexcept
    {
        return V::splat(v);
    }

    static Mask splatInt(int v) noexcept
    {
        return V::splatInt(v);
    }

    static Float select(Mask m, Float a, Float b) noexcept
    {
        return __builtin_bit_cast(Float, (m & __builtin_bit_cast(Mask, a)) | (~m & __builtin_bit_cast(Mask, b)));
    }

    static Mask selectInt(Mask m, Mask a, Mask b) noexcept
    {
        return (m & a) | (~m & b);
    }

    static int bitsOf(Mask m) noexcept
    {
        return V::bitsOf(m);
    }

    /// std::min(a, b): b when b < a, else a (V::minOf gives it in one instruction, NaN and
    /// signed zeros included).
    static Float minOf(Float a, Float b) noexcept
    {
        return V::minOf(a, b);
    }

    /// std::max(a, b) as libstdc++ computes it: b when a < b, else a.
    static Float maxOf(Float a, Float b) noexcept
    {
        return V::maxOf(a, b);
    }

    /// All bits set in the lanes holding a finite value: |v| at most the largest float (false for
    /// NaN). One mask and one compare, so that the tests on the per-sample chain stay short.
    static Mask isFinite(Float v) noexcept
    {
        return fabsOf(v) <= splat(std::numeric_limits<float>::max());
    }

    /// v where mask is set, +0 elsewhere.
    static Float keep(Mask mask, Float v) noexcept
    {
        return __builtin_bit_cast(Float, __builtin_bit_cast(Mask, v) & mask);
    }

    /// std::clamp(v, lo, hi) as libstdc++ computes it: min(max(v, lo), hi).
    static Float clampOf(Float v, Float lo, Float hi) noexcept
    {
        return minOf(maxOf(v, lo), hi);
    }

    static Float fabsOf(Float v) noexcept
    {
        return __builtin_bit_cast(Float, __builtin_bit_cast(Mask, v) & splatInt(0x7fffffff));
    }

    /// Stage::sanitizeStaticGainReduction of each lane.
    static Float sanitizeGain(Float g) noexcept
    {
        return keep(isFinite(g) & (g < splat(0.0f)), g);
    }

    /// The stage's level clamp: -1000..1000, 0 when not finite.
    static Float clampLevel(Float levelDb) noexcept
    {
        return keep(isFinite(levelDb), clampOf(levelDb, splat(-1000.0f), splat(1000.0f)));
    }

    /// The stage's one-pole step: (1 - a) x target + a x state.
    static Float follow(Float state, Float target, Float alpha) noexcept
    {
        return (splat(1.0f) - alpha) * target + alpha * state;
    }

    /// The stage's 50 ms step of an automatic time law (see autoLawStep in the stage).
    static Float autoLawStep(Float previous, Float candidate, Float k, float lo, float hi, float fallback) noexcept
    {
        const Float low = splat(lo);
        const Float high = splat(hi);
        // A value inside low..high is its own clamp: the clamps run only when a lane is outside.
        const Mask previousInside = (previous >= low) & (previous <= high);
        Float from = previous;
        if (bitsOf(~previousInside) != 0) [[unlikely]]
            from = select(previousInside, previous, select(isFinite(previous), clampOf(previous, low, high), low));
        const Float next = (splat(1.0f) - k) * candidate + k * from;
        const Mask nextInside = (next >= low) & (next <= high);
        if (bitsOf(~nextInside) == 0) [[likely]]
            return next;
        return select(nextInside, next, select(isFinite(next), clampOf(next, low, high), splat(fallback)));
    }

    /// Stage::alphaFromSeconds's rate: the rate when usable, else its stand-in.
    static Float usableRate(Float rate) noexcept
    {
        return select(isFinite(rate) & (rate > splat(0.0f)), rate, splat(Stage::kFallbackRate));
    }

    /// alphaFromSeconds for lanes whose times are all usable (finite, above 0) and a usable rate:
    /// the same operations without the stand-in selects, so the times' check can run beside it.
    static Float alphaFromUsableSeconds(Mask wanted, Float seconds, Float usable) noexcept
    {
        const Float x = keep(wanted, splat(-1.0f) / (usable * seconds));
        const Float alpha = V::expFloat(x);
        // min(alpha, largest) where finite, else 0: the test of alpha beside the min.
        return keep(isFinite(alpha), minOf(alpha, splat(Stage::kLargestAlpha)));
    }

    /// Stage::alphaFromSeconds(seconds, rate) in the lanes of `wanted` (libm's exp bit for bit), 1 in
    /// the others a harmless value (their exp argument is 0, so they never need libm).
    static Float alphaFromSeconds(Mask wanted, Float seconds, Float rate) noexcept
    {
        const Float s = select(isFinite(seconds) & (seconds > splat(0.0f)), seconds, splat(Stage::kFallbackSeconds));
        return alphaFromUsableSeconds(wanted, s, usableRate(rate));
    }

    /// Stage::deepAttackStage(g, y) == 1 in each lane.
    static Mask firstDeepStage(Float g, Float y) noexcept
    {
        const Float firstStageDepth = minOf(splat(-0.35f) * g, splat(7.25f));
        return firstStageDepth > -y;
    }

    /// Sample i of each lane's array.
    template <std::size_t... K>
    static Float gather(const std::array<const float*, kWidth>& p, int i, std::index_sequence<K...> = {}) noexcept
    {
        if constexpr (sizeof...(K) == 0)
            return gather(p, i, std::make_index_sequence<kWidth>{});
        else
            return Float{ p[K][i]... };
    }

    /// Writes each lane of v to sample i of its lane's array.
    template <std::size_t... K>
    static void scatter(const std::array<float*, kWidth>& p, int i, Float v, std::index_sequence<K...> = {}) noexcept
    {
        if constexpr (sizeof...(K) == 0)
            scatter(p, i, v, std::make_index_sequence<kWidth>{});
        else
            ((p[K][i] = v[K]), ...);
    }

    /// kWidth stages' first lanes in vector lanes. A group with fewer stages repeats its first one
    /// in the spare lanes: a repeated lane computes exactly what its original computes, so writing
    /// its (equal) outputs to the original's arrays changes nothing, and its state is never stored.
    struct Group
    {
        int count = 0;
        // Every vector below is set before it is read (no initialisers: a group is made for
        // every block that has no cache, and clearing it would cost more than the block's work).
        std::array<Stage*, kWidth> stage;
        std::array<const float*, kWidth> staticGainIn, detectorIn, referenceIn, peakLevelIn, peakGainIn;
        std::array<float*, kWidth> gainOut, attackOut, releaseOut;

        // The constants of the stages' codes and rate: laid out once for a batch of unchanged
        // stages kept in a cache (see VrelBallisticsLanes::ConstantsCache).
        // Codes.
        Mask autoAttack, autoRelease, release0, release2, release3, attack0, attackUpTo3, attackUpTo4, punchyPair,
            punches;
        // Constants of the rate and codes.
        Float rate, alphaRate, fixedAttackAlpha, fixedAttackMs, fixedReleaseAlpha, fixedReleaseS, alphaAttackFast,
            alpha50ms, alpha520ms, alpha15ms, alpha150ms, alpha50msB, alpha7200ms, alpha35ms, alphaInstant,
            alpha200ms, alpha100ms, deepAttackAlpha, deepAttackTraceMs, deepSlowAttackAlpha, deepSlowAttackTraceMs,
            alphaPunchAttack, alphaPunchDecay, alphaRecovery, punchDepth, punchLimit, outScale, outTrim,
            fastEnvRiseAlpha, releaseFactorLow, releaseFactorSpan, recoveryDepth, recoveryHeavySpan, recoveryWindowF;
        Mask deepHoldWindow, crestWindow, recoveryWindow, punchWindow;
        // Whether any lane has these fixed release codes (other: 1, 2, 4 or 5).
        bool anyRelease0 = false, anyRelease2 = false, anyRelease3 = false, anyReleaseOther = false;
        // Whether any lane has an automatic or a fixed attack or release code.
        bool anyAutoAttack = false, anyFixedAttack = false, anyAutoRelease = false, anyFixedRelease = false;

        // Lane state.
        std::array<double, kWidth> crestSumSquares;
        Float laneRate, autoSmoothCoeff, autoAttackMs, autoReleaseS, gainDb, slowGainDb, releaseBaseS, fastEnvDb,
            shapeEnvDb, punchFloorDb, peakEnvDb, peakEnvSlowDb, crestPeak, recoveryGainDb, envDb, lastOutputDb,
            attackMemoSeconds, attackMemoAlpha, releaseMemoSeconds, releaseMemoAlpha;
        Mask deepHoldSamples, punchSamples, crestCount, quietSamples, recoverySamples;
        /// kWidth samples of the inputs and outputs, one vector (all lanes) per sample.
        Float staticGainAt[kWidth], detectorAt[kWidth], referenceAt[kWidth], peakLevelAt[kWidth],
            peakGainAt[kWidth], gainAt[kWidth], attackAt[kWidth], releaseAt[kWidth];
        /// True for a block in which no lane can complete or end a quiet stretch, count into its
        /// crest window or glide back from one (see planBlock): its quiet samples only count,
        /// which finishBlock does at once.
        bool quietFree = false;
        /// Each lane's quiet count after a quiet-free block.
        Mask quietSamplesAtEnd;
        /// True for a block that starts with every lane's slow gain primed (it then stays primed).
        bool allSlowGainsPrimed = false;
        Mask slowGainPrimed, punchArmed, deepAttackActive, lowCrestSignal, lowCrestProgram, mediumCrestProgram,
            highCrestProgram, heavyReductionSeen, recoveryActive, recoveryUsesHeavy;
        /// One lane's state for the stage's own scalar code. Lane states go field by field
        /// between the vectors and a LaneState that already exists (this one or the stage's):
        /// a fresh or copied LaneState is a block clear or copy, which under an AVX-512 target
        /// the compilers make of 512-bit moves.
        LaneState scratch;
        /// True while the lane vectors hold the state the last block wrote to the stages (only a
        /// group kept in a cache holds it).
        bool stateHeld = false;
        /// The stamps this group gives the stages it writes (VrelBallisticsWrapper::laneStateStamp):
        /// stamps + k for lane k, numbers no other group ever gives. A stage still carrying its
        /// stamp has not been written since, and the vectors still hold its state.
        std::uint64_t stamps = 0;
        /// Where the group was when it took its stamps: a copy of it (a copied cache) takes new ones.
        const Group* home = nullptr;
        /// Where the spare lanes' rows go when the state is stored: nothing reads it.
        alignas(32) float spareRow[sizeof(LaneState) / sizeof(float)];

        /// The signals' arrays (unless held from the last block), the constants (laid out again
        /// when layOut, else kept from an earlier block of the same stages) and the stages' lane
        /// state (kept when the stages still hold what the last block wrote).
        void load(const Signal* signals, int signalCount, bool layOut, bool arraysHeld) noexcept
        {
            count = signalCount;
            // Usually the group kept in a cache holds it all: only the stages' stamps to look at.
            if (layOut || home != this || !arraysHeld) [[unlikely]]
                loadSignals(signals, layOut, arraysHeld);
            if (!stateHeld || !stagesUntouched())
                setLanes();
        }

        /// load's arrays and constants, and its new stamps for a group laid out again or moved.
        [[gnu::noinline]] void loadSignals(const Signal* signals, bool layOut, bool arraysHeld) noexcept
        {
            if (layOut || home != this)
            {
                anyRelease0 = anyRelease2 = anyRelease3 = anyReleaseOther = false;
                stateHeld = false;
                home = this;
                stamps = newStateStamps();
            }
            for (int k = 0; k < kWidth && !arraysHeld; ++k)
            {
                const Signal& s = signals[k < count ? k : 0];
                const auto at = static_cast<std::size_t>(k);
                stage[at] = s.stage;
                staticGainIn[at] = s.staticGainDb;
                detectorIn[at] = s.detectorLevelDb;
                referenceIn[at] = s.referenceLevelDb;
                peakLevelIn[at] = s.peakLevelDb;
                peakGainIn[at] = s.peakGainDb;
                gainOut[at] = s.gainDb;
                attackOut[at] = s.attackTraceMs;
                releaseOut[at] = s.releaseTraceS;
                if (layOut)
                    loadConstants(k, *s.stage);
            }
            if (layOut)
            {
                alphaRate = usableRate(rate);
                anyAutoAttack = bitsOf(autoAttack) != 0;
                anyFixedAttack = bitsOf(~autoAttack) != 0;
                anyAutoRelease = bitsOf(autoRelease) != 0;
                anyFixedRelease = bitsOf(~autoRelease) != 0;
            }
        }

        /// True when no stage's lane state has been written since the last block wrote it (every
        /// stage looked at: no branch per stage).
        bool stagesUntouched() const noexcept
        {
            bool untouched = true;
            for (int k = 0; k < count; ++k)
                untouched &= stage[static_cast<std::size_t>(k)]->laneStateStamp.value ==
                             stamps + static_cast<std::uint64_t>(k);
            return untouched;
        }

        void loadConstants(int k, const Stage& st) noexcept
        {
            const Stage::LawConstants c = st.lawConstants();
            autoAttack[k] = c.autoAttack ? -1 : 0;
            autoRelease[k] = c.autoRelease ? -1 : 0;
            release0[k] = c.release == 0 ? -1 : 0;
            release2[k] = c.release == 2 ? -1 : 0;
            release3[k] = c.release == 3 ? -1 : 0;
            anyRelease0 = anyRelease0 || c.release == 0;
            anyRelease2 = anyRelease2 || c.release == 2;
            anyRelease3 = anyRelease3 || c.release == 3;
            anyReleaseOther = anyReleaseOther || (!c.autoRelease && c.release != 0 && c.release != 3);
            attack0[k] = c.attack == 0 ? -1 : 0;
            attackUpTo3[k] = c.attack <= 3 ? -1 : 0;
            attackUpTo4[k] = c.attack <= 4 ? -1 : 0;
            punchyPair[k] = c.punchyPair ? -1 : 0;
            punches[k] = c.punchDepth > 0.0f ? -1 : 0;
            rate[k] = c.rate;
            fixedAttackAlpha[k] = st.fixedAttackAlpha;
            fixedAttackMs[k] = c.fixedAttackMs;
            fixedReleaseAlpha[k] = st.fixedReleaseAlpha;
            fixedReleaseS[k] = c.fixedReleaseS;
            alphaAttackFast[k] = st.alphaAttackFast;
            alpha50ms[k] = st.alpha50ms;
            alpha520ms[k] = st.alpha520ms;
            alpha15ms[k] = st.alpha15ms;
            alpha150ms[k] = st.alpha150ms;
            alpha50msB[k] = st.alpha50msB;
            alpha7200ms[k] = st.alpha7200ms;
            alpha35ms[k] = st.alpha35ms;
            alphaInstant[k] = st.alphaInstant;
            alpha200ms[k] = st.alpha200ms;
            alpha100ms[k] = st.alpha100ms;
            deepAttackAlpha[k] = st.deepAttackAlpha;
            deepAttackTraceMs[k] = st.deepAttackTraceMs;
            deepSlowAttackAlpha[k] = st.deepSlowAttackAlpha;
            deepSlowAttackTraceMs[k] = st.deepSlowAttackTraceMs;
            alphaPunchAttack[k] = st.alphaPunchAttack;
            alphaPunchDecay[k] = st.alphaPunchDecay;
            alphaRecovery[k] = st.alphaRecovery;
            punchDepth[k] = c.punchDepth;
            punchLimit[k] = c.punchLimit;
            outScale[k] = c.outScale;
            outTrim[k] = c.outTrim;
            fastEnvRiseAlpha[k] = c.fastEnvRiseAlpha;
            releaseFactorLow[k] = c.releaseFactorLow;
            releaseFactorSpan[k] = c.releaseFactorHigh - c.releaseFactorLow;
            recoveryDepth[k] = c.recoveryDepth;
            recoveryHeavySpan[k] = c.recoveryHeavyFloor - 0.798f;
            recoveryWindowF[k] = static_cast<float>(c.recoveryWindow);
            deepHoldWindow[k] = c.deepHoldWindow;
            crestWindow[k] = c.crestWindow;
            recoveryWindow[k] = c.recoveryWindow;
            punchWindow[k] = st.punchWindowSamples;
        }

        /// Copies one field of lane k between its vector (or per-lane array entry) and a
        /// LaneState: out of the vector when kOut, into it otherwise. (A member, not a lambda:
        /// GCC compiles lambdas without the wide region's target.)
        template <bool kOut, typename Field, typename LaneVector>
        static void move(int k, Field& field, LaneVector& lanes) noexcept
        {
            if constexpr (std::is_same_v<LaneVector, std::remove_const_t<Field>>)
            {
                if constexpr (kOut)
                    field = lanes;
                else
                    lanes = field;
            }
            else if constexpr (std::is_same_v<std::remove_const_t<Field>, bool>)
            {
                if constexpr (kOut)
                    field = lanes[k] != 0;
                else
                    lanes[k] = field ? -1 : 0;
            }
            else
            {
                if constexpr (kOut)
                    field = lanes[k];
                else
                    lanes[k] = field;
            }
        }

        /// Copies every field of lane k's state between the vectors and a LaneState: out of the
        /// vectors when kOut, into them otherwise (State is then const).
        template <bool kOut, typename State>
        void transfer(int k, State& s) noexcept
        {
            move<kOut>(k, s.laneRate, laneRate);
            move<kOut>(k, s.autoSmoothCoeff, autoSmoothCoeff);
            move<kOut>(k, s.autoAttackMs, autoAttackMs);
            move<kOut>(k, s.autoReleaseS, autoReleaseS);
            move<kOut>(k, s.gainDb, gainDb);
            move<kOut>(k, s.deepHoldSamples, deepHoldSamples);
            move<kOut>(k, s.slowGainDb, slowGainDb);
            move<kOut>(k, s.slowGainPrimed, slowGainPrimed);
            move<kOut>(k, s.releaseBaseS, releaseBaseS);
            move<kOut>(k, s.fastEnvDb, fastEnvDb);
            move<kOut>(k, s.shapeEnvDb, shapeEnvDb);
            move<kOut>(k, s.punchFloorDb, punchFloorDb);
            move<kOut>(k, s.peakEnvDb, peakEnvDb);
            move<kOut>(k, s.peakEnvSlowDb, peakEnvSlowDb);
            move<kOut>(k, s.punchSamples, punchSamples);
            move<kOut>(k, s.punchArmed, punchArmed);
            move<kOut>(k, s.crestSumSquares, crestSumSquares[static_cast<std::size_t>(k)]);
            move<kOut>(k, s.crestPeak, crestPeak);
            move<kOut>(k, s.crestCount, crestCount);
            move<kOut>(k, s.recoveryGainDb, recoveryGainDb);
            move<kOut>(k, s.envDb, envDb);
            move<kOut>(k, s.lastOutputDb, lastOutputDb);
            move<kOut>(k, s.quietSamples, quietSamples);
            move<kOut>(k, s.recoverySamples, recoverySamples);
            move<kOut>(k, s.deepAttackActive, deepAttackActive);
            move<kOut>(k, s.lowCrestSignal, lowCrestSignal);
            move<kOut>(k, s.lowCrestProgram, lowCrestProgram);
            move<kOut>(k, s.mediumCrestProgram, mediumCrestProgram);
            move<kOut>(k, s.highCrestProgram, highCrestProgram);
            move<kOut>(k, s.heavyReductionSeen, heavyReductionSeen);
            move<kOut>(k, s.recoveryActive, recoveryActive);
            move<kOut>(k, s.recoveryUsesHeavy, recoveryUsesHeavy);
            move<kOut>(k, s.autoAttackAlpha.seconds, attackMemoSeconds);
            move<kOut>(k, s.autoAttackAlpha.alpha, attackMemoAlpha);
            move<kOut>(k, s.releaseAlpha.seconds, releaseMemoSeconds);
            move<kOut>(k, s.releaseAlpha.alpha, releaseMemoAlpha);
        }

        /// Lane k's state into every field of s.
        void laneInto(int k, LaneState& s) noexcept
        {
            transfer<true>(k, s);
        }

        void setLane(int k, const LaneState& s) noexcept
        {
            transfer<false>(k, s);
        }

        // A lane's state moves between its stage and the vectors as the 32 words of its
        // LaneState (the row of that lane): kWidth rows at a time, transposed into kWidth word
        // vectors, instead of field by field. The words of the state, in LaneState's order:
        static constexpr int kStateWords = static_cast<int>(sizeof(LaneState) / sizeof(float));
        static_assert(sizeof(LaneState) == 128 && kStateWords % kWidth == 0 && alignof(LaneState) <= 8);
        static_assert(offsetof(LaneState, laneRate) == 0 && offsetof(LaneState, autoSmoothCoeff) == 4 &&
                      offsetof(LaneState, autoAttackMs) == 8 && offsetof(LaneState, autoReleaseS) == 12 &&
                      offsetof(LaneState, gainDb) == 16 && offsetof(LaneState, deepHoldSamples) == 20 &&
                      offsetof(LaneState, slowGainDb) == 24 && offsetof(LaneState, slowGainPrimed) == 28 &&
                      offsetof(LaneState, releaseBaseS) == 32 && offsetof(LaneState, fastEnvDb) == 36 &&
                      offsetof(LaneState, shapeEnvDb) == 40 && offsetof(LaneState, punchFloorDb) == 44 &&
                      offsetof(LaneState, peakEnvDb) == 48 && offsetof(LaneState, peakEnvSlowDb) == 52 &&
                      offsetof(LaneState, punchSamples) == 56 && offsetof(LaneState, punchArmed) == 60 &&
                      offsetof(LaneState, crestSumSquares) == 64 && offsetof(LaneState, crestPeak) == 72 &&
                      offsetof(LaneState, crestCount) == 76 && offsetof(LaneState, recoveryGainDb) == 80 &&
                      offsetof(LaneState, envDb) == 84 && offsetof(LaneState, lastOutputDb) == 88 &&
                      offsetof(LaneState, quietSamples) == 92 && offsetof(LaneState, recoverySamples) == 96 &&
                      offsetof(LaneState, deepAttackActive) == 100 && offsetof(LaneState, lowCrestSignal) == 101 &&
                      offsetof(LaneState, lowCrestProgram) == 102 && offsetof(LaneState, mediumCrestProgram) == 103 &&
                      offsetof(LaneState, highCrestProgram) == 104 && offsetof(LaneState, heavyReductionSeen) == 105 &&
                      offsetof(LaneState, recoveryActive) == 106 && offsetof(LaneState, recoveryUsesHeavy) == 107 &&
                      offsetof(LaneState, autoAttackAlpha) == 108 && offsetof(LaneState, releaseAlpha) == 116);
        static_assert(sizeof(bool) == 1 && sizeof(int) == sizeof(float) && sizeof(Stage::AlphaMemo) == 8);

        static const float* wordsOf(const LaneState& s) noexcept
        {
            return reinterpret_cast<const float*>(&s);
        }

        static float* wordsOf(LaneState& s) noexcept
        {
            return reinterpret_cast<float*>(&s);
        }

        // (Members, not lambdas: GCC compiles lambdas without the wide region's target.)
        static Mask asMask(Float word) noexcept
        {
            return __builtin_bit_cast(Mask, word);
        }

        static Float asWord(Mask m) noexcept
        {
            return __builtin_bit_cast(Float, m);
        }

        /// The lanes where byte `at` (0..3) of the word holds a true bool.
        static Mask boolAt(Float word, int at) noexcept
        {
            return (__builtin_bit_cast(Mask, word) & splatInt(0xff << (8 * at))) != splatInt(0);
        }

        /// The word of up to four bool masks, byte k from masks[k] (the other bytes 0).
        static Float boolWord(Mask a, Mask b = Mask{}, Mask c = Mask{}, Mask d = Mask{}) noexcept
        {
            return __builtin_bit_cast(Float, (a & splatInt(1)) | (b & splatInt(0x100)) | (c & splatInt(0x10000)) |
                                                 (d & splatInt(0x1000000)));
        }

        /// Every lane's state from its stage, as transfer<false> copies it.
        void setLanes() noexcept
        {
            Float words[kStateWords];
            for (int w = 0; w < kStateWords; w += kWidth)
            {
                Float rows[kWidth];
#pragma GCC unroll 8
                for (int k = 0; k < kWidth; ++k)
                    rows[k] = V::loadRow(wordsOf(stage[static_cast<std::size_t>(k)]->laneState[0]) + w);
                V::transpose(rows, words + w);
            }
            laneRate = words[0];
            autoSmoothCoeff = words[1];
            autoAttackMs = words[2];
            autoReleaseS = words[3];
            gainDb = words[4];
            deepHoldSamples = asMask(words[5]);
            slowGainDb = words[6];
            slowGainPrimed = boolAt(words[7], 0);
            releaseBaseS = words[8];
            fastEnvDb = words[9];
            shapeEnvDb = words[10];
            punchFloorDb = words[11];
            peakEnvDb = words[12];
            peakEnvSlowDb = words[13];
            punchSamples = asMask(words[14]);
            punchArmed = boolAt(words[15], 0);
            crestPeak = words[18];
            crestCount = asMask(words[19]);
            recoveryGainDb = words[20];
            envDb = words[21];
            lastOutputDb = words[22];
            quietSamples = asMask(words[23]);
            recoverySamples = asMask(words[24]);
            deepAttackActive = boolAt(words[25], 0);
            lowCrestSignal = boolAt(words[25], 1);
            lowCrestProgram = boolAt(words[25], 2);
            mediumCrestProgram = boolAt(words[25], 3);
            highCrestProgram = boolAt(words[26], 0);
            heavyReductionSeen = boolAt(words[26], 1);
            recoveryActive = boolAt(words[26], 2);
            recoveryUsesHeavy = boolAt(words[26], 3);
            attackMemoSeconds = words[27];
            attackMemoAlpha = words[28];
            releaseMemoSeconds = words[29];
            releaseMemoAlpha = words[30];
            for (int k = 0; k < kWidth; ++k)
                crestSumSquares[static_cast<std::size_t>(k)] =
                    stage[static_cast<std::size_t>(k)]->laneState[0].crestSumSquares;
        }

        /// Word w (0..31) of the lanes' states in LaneState's order (crestSumSquares, words 16
        /// and 17, and the last word of padding are 0: store writes crestSumSquares itself).
        Float stateWord(int w) const noexcept
        {
            switch (w)
            {
            case 0: return laneRate;
            case 1: return autoSmoothCoeff;
            case 2: return autoAttackMs;
            case 3: return autoReleaseS;
            case 4: return gainDb;
            case 5: return asWord(deepHoldSamples);
            case 6: return slowGainDb;
            case 7: return boolWord(slowGainPrimed);
            case 8: return releaseBaseS;
            case 9: return fastEnvDb;
            case 10: return shapeEnvDb;
            case 11: return punchFloorDb;
            case 12: return peakEnvDb;
            case 13: return peakEnvSlowDb;
            case 14: return asWord(punchSamples);
            case 15: return boolWord(punchArmed);
            case 18: return crestPeak;
            case 19: return asWord(crestCount);
            case 20: return recoveryGainDb;
            case 21: return envDb;
            case 22: return lastOutputDb;
            case 23: return asWord(quietSamples);
            case 24: return asWord(recoverySamples);
            case 25: return boolWord(deepAttackActive, lowCrestSignal, lowCrestProgram, mediumCrestProgram);
            case 26: return boolWord(highCrestProgram, heavyReductionSeen, recoveryActive, recoveryUsesHeavy);
            case 27: return attackMemoSeconds;
            case 28: return attackMemoAlpha;
            case 29: return releaseMemoSeconds;
            case 30: return releaseMemoAlpha;
            default: return Float{};
            }
        }

        /// Every stage's lane state from its lane, as transfer<true> copies it (the padding bytes
        /// become 0), each stage stamped; keep: the group stays for the next block (in a cache),
        /// and its vectors keep the state.
        void store(bool keep) noexcept
        {
            // Rows of spare lanes go to spareRow, which nothing reads: every loop has a fixed count.
            std::array<float*, kWidth> to;
#pragma GCC unroll 8
            for (int k = 0; k < kWidth; ++k)
                to[static_cast<std::size_t>(k)] =
                    k < count ? wordsOf(stage[static_cast<std::size_t>(k)]->laneState[0]) : spareRow;
            // kWidth words at a time, each taken just before its transpose: taking all of them
            // first keeps more vectors alive than there are registers.
#pragma GCC unroll 8
            for (int w = 0; w < kStateWords; w += kWidth)
            {
                Float words[kWidth];
#pragma GCC unroll 8
                for (int k = 0; k < kWidth; ++k)
                    words[k] = stateWord(w + k);
                Float rows[kWidth];
                V::transpose(words, rows);
#pragma GCC unroll 8
                for (int k = 0; k < kWidth; ++k)
                    V::storeRow(to[static_cast<std::size_t>(k)] + w, rows[k]);
            }
            // The stamps in locals: the stores through the stages could otherwise reach them.
            std::uint64_t stamp = keep ? stamps : 0;
            const std::uint64_t step = keep ? 1 : 0;
            for (int k = 0; k < count; ++k)
            {
                Stage& st = *stage[static_cast<std::size_t>(k)];
                st.laneState[0].crestSumSquares = crestSumSquares[static_cast<std::size_t>(k)];
                st.laneStateStamp.value = stamp;
                stamp += step;
            }
            stateHeld = keep;
        }

        /// Decides quietFree for the next n samples: every lane with its crest window complete, no
        /// recovery glide and fewer quiet samples (peak level below -80 dB; a NaN level is not
        /// quiet, as in step) in the block than it lacks to complete a quiet stretch, so that no
        /// stretch completes or ends. Such a block changes a lane's quiet count only by counting
        /// its quiet samples: the count after it (its last quiet run, plus the count before when
        /// every sample is quiet) goes to quietSamplesAtEnd.
        void planBlock(int n) noexcept
        {
            quietSamplesAtEnd = quietSamples;
            const Mask settled = (crestCount >= crestWindow) & ~recoveryActive & (quietSamples >= splatInt(0));
            quietFree = bitsOf(settled) == kAllLanes;
            allSlowGainsPrimed = bitsOf(slowGainPrimed) == kAllLanes;
            if (!quietFree)
                return;
            // A block shorter than every lane's way to a complete quiet stretch cannot complete
            // one, whatever its samples (quietSamples is at least 0 here, so the difference
            // cannot overflow): its quiet samples need no count.
            if (bitsOf(crestWindow - quietSamples > splatInt(n)) != kAllLanes)
            {
                // Each lane's quiet samples: kWidth running counts of a lane in a vector (a true compare
                // is -1), the lanes' vectors then summed across by a transpose, all lanes at once.
                Float counts[kWidth];
                counts[0] = asWord(splatInt(0)); // a group always has a lane, but the compiler cannot tell
                const int whole = n - n % kWidth;
                for (int k = 0; k < count; ++k)
                {
                    const float* peak = peakLevelIn[static_cast<std::size_t>(k)];
                    Mask c = splatInt(0);
                    for (int i = 0; i < whole; i += kWidth)
                        c = c - (V::loadRow(peak + i) < splat(-80.0f));
                    counts[k] = asWord(c);
                }
                // Spare lanes repeat the first.
                for (int k = count; k < kWidth; ++k)
                    counts[k] = counts[0];
                Float sums[kWidth];
                V::transpose(counts, sums);
                Mask quietCount = asMask(sums[0]);
                for (int j = 1; j < kWidth; ++j)
                    quietCount = quietCount + asMask(sums[j]);
                for (int i = whole; i < n; ++i)
                    quietCount = quietCount - (gather(peakLevelIn, i) < splat(-80.0f));
                // quietSamples is at least 0 here, so the difference cannot overflow.
                quietFree = bitsOf(quietCount < crestWindow - quietSamples) == kAllLanes;
            }
            // A lane whose last sample is not quiet ends the block with no quiet run.
            const Mask endsQuiet = gather(peakLevelIn, n - 1) < splat(-80.0f);
            quietSamplesAtEnd = splatInt(0);
            if (!quietFree || bitsOf(endsQuiet) == 0) [[likely]]
                return;
            for (int k = 0; k < count; ++k)
            {
                const float* peak = peakLevelIn[static_cast<std::size_t>(k)];
                int run = 0;
                while (run < n && peak[n - 1 - run] < -80.0f)
                    ++run;
                quietSamplesAtEnd[k] = run == n ? quietSamples[k] + n : run;
            }
            for (int k = count; k < kWidth; ++k)
                quietSamplesAtEnd[k] = quietSamplesAtEnd[0];
        }

        /// Completes a quiet-free block: the lanes' quiet counts after it.
        void finishBlock() noexcept
        {
            if (quietFree)
                quietSamples = quietSamplesAtEnd;
        }

        /// Stage::AlphaMemo::get of the lanes of `need` for `newSeconds`, all lanes at once; returns
        /// the new coefficients (meaningful in the lanes of `need`).
        Float refreshMemo(Mask need, Float newSeconds, Float& seconds, Float& alpha) const noexcept
        {
            // Times are nearly always usable: checked beside the exp, not before it.
            const Mask unusable = ~(isFinite(newSeconds) & (newSeconds > splat(0.0f)));
            const Float fresh = bitsOf(need & unusable) == 0 ? alphaFromUsableSeconds(need, newSeconds, alphaRate)
                                                             : alphaFromSeconds(need, newSeconds, rate);
            alpha = select(need, fresh, alpha);
            seconds = select(need, newSeconds, seconds);
            return fresh;
        }

        /// The lanes of `need` count one peak sample into their crest window with the stage's own
        /// code; spare lanes copy the first lane.
        [[gnu::noinline]] void accumulateCrest(int need, Float peakDb) noexcept
        {
            for (int k = 0; k < count; ++k)
            {
                if ((need & (1 << k)) == 0)
                    continue;
                laneInto(k, scratch);
                stage[static_cast<std::size_t>(k)]->accumulateCrest(scratch, peakDb[k]);
                setLane(k, scratch);
            }
            if (count == kWidth)
                return;
            laneInto(0, scratch);
            for (int k = count; k < kWidth; ++k)
                setLane(k, scratch);
        }

        /// Samples i..i + m - 1 (m up to kWidth) of every lane's inputs into the slots, one vector
        /// per sample (the detector and reference levels only where the automatic attack reads them).
        template <bool kAutoA>
        void loadSamples(int i, int m) noexcept
        {
            if (m == kWidth) [[likely]]
            {
                transposeIn(staticGainIn, i, staticGainAt);
                if constexpr (kAutoA)
                {
                    transposeIn(detectorIn, i, detectorAt);
                    transposeIn(referenceIn, i, referenceAt);
                }
                transposeIn(peakLevelIn, i, peakLevelAt);
                transposeIn(peakGainIn, i, peakGainAt);
                return;
            }
            for (int j = 0; j < m; ++j)
            {
                staticGainAt[j] = gather(staticGainIn, i + j);
                if constexpr (kAutoA)
                {
                    detectorAt[j] = gather(detectorIn, i + j);
                    referenceAt[j] = gather(referenceIn, i + j);
                }
                peakLevelAt[j] = gather(peakLevelIn, i + j);
                peakGainAt[j] = gather(peakGainIn, i + j);
            }
        }

        /// The slots' outputs to samples i..i + m - 1 of every stage's arrays.
        void storeSamples(int i, int m) const noexcept
        {
            if (m == kWidth) [[likely]]
            {
                transposeOut(gainAt, gainOut, i);
                transposeOut(attackAt, attackOut, i);
                transposeOut(releaseAt, releaseOut, i);
                return;
            }
            for (int j = 0; j < m; ++j)
            {
                scatter(gainOut, i + j, gainAt[j]);
                scatter(attackOut, i + j, attackAt[j]);
                scatter(releaseOut, i + j, releaseAt[j]);
            }
        }

        void transposeIn(const std::array<const float*, kWidth>& p, int i, Float (&slots)[kWidth]) const noexcept
        {
            Float rows[kWidth];
            for (int k = 0; k < kWidth; ++k)
                rows[k] = V::loadRow(p[static_cast<std::size_t>(k)] + i);
            V::transpose(rows, slots);
        }

        /// Spare lanes hold their original's values: only the stages' own lanes are written.
        void transposeOut(const Float (&slots)[kWidth], const std::array<float*, kWidth>& p, int i) const noexcept
        {
            Float rows[kWidth];
            V::transpose(slots, rows);
            for (int k = 0; k < count; ++k)
                V::storeRow(p[static_cast<std::size_t>(k)] + i, rows[k]);
        }

        /// One sample of every lane, its inputs and outputs in slot j. kAuto* / kFixed*: whether
        /// any lane of the batch has an automatic or a fixed attack or release code (the laws
        /// nobody uses are not computed).
        template <bool kAutoA, bool kFixedA, bool kAutoR, bool kFixedR>
        void step(int j) noexcept
        {
            const Float one = splat(1.0f);
            const Mask allLanes = splatInt(-1);
            const Mask noLane = splatInt(0);
            const Mask autoA = kAutoA ? (kFixedA ? autoAttack : allLanes) : noLane;
            const Mask fixedA = ~autoA;
            const Mask autoR = kAutoR ? (kFixedR ? autoRelease : allLanes) : noLane;
            const Float y = gainDb;
            const Float g = sanitizeGain(staticGainAt[j]);
            const Mask gHigh = g >= splat(-12.0f);
            // Below -12 dB the deep attack's stages matter; above, every mask built on them is empty.
            const bool anyDeep = bitsOf(~gHigh) != 0;
            const Mask firstStage = anyDeep ? firstDeepStage(g, y) : noLane;

            // Attack coefficient and trace: the automatic law.
            Float aA{};
            Float TA{};
            if constexpr (kAutoA)
            {
                const Float d = clampLevel(detectorAt[j]) - clampLevel(referenceAt[j]);
                const Float ramp = clampOf(splat(30.0f) - (d / splat(18.0f)) * splat(29.9f), splat(0.1f), splat(30.0f));
                const Float candidate =
                    select(d < splat(0.0f), splat(30.0f), select(d <= splat(18.0f), ramp, splat(0.10000038f)));
                autoAttackMs = select(autoA, autoLawStep(autoAttackMs, candidate, autoSmoothCoeff, 0.1f, 30.0f, 30.0f),
                                      autoAttackMs);
                const Float seconds = autoAttackMs * splat(0.001f);
                const Mask need = autoA & (seconds != attackMemoSeconds);
                if (bitsOf(need) != 0)
                    refreshMemo(need, seconds, attackMemoSeconds, attackMemoAlpha);
                aA = attackMemoAlpha;
                TA = autoAttackMs;
            }

            // The fixed codes: slow gain, sudden steps and the two-stage deep attack.
            Mask suddenStep{};
            if constexpr (kFixedA)
            {
                const Float slowFollowed = slowGainDb * alpha200ms + (one - alpha200ms) * g;
                const Float slowNext = allSlowGainsPrimed ? slowFollowed : select(slowGainPrimed, slowFollowed, g);
                slowGainDb = select(fixedA, slowNext, slowGainDb);
                slowGainPrimed = slowGainPrimed | fixedA;
                suddenStep = (slowGainDb - g) > splat(4.5f);
                const Mask stepAttack = gHigh & suddenStep;
                Float fixedAlpha = select(stepAttack, alpha100ms, fixedAttackAlpha);
                Float fixedTrace = select(stepAttack, splat(100.0f), fixedAttackMs);
                deepAttackActive = deepAttackActive & ~(fixedA & gHigh);
                if (anyDeep)
                {
                    const Mask deepFirst = ~gHigh & firstStage;
                    const Mask deepSecond = ~gHigh & ~firstStage & suddenStep;
                    const Mask deepStarts = fixedA & (deepFirst | deepSecond);
                    deepAttackActive = deepAttackActive | deepStarts;
                    deepHoldSamples = selectInt(deepStarts, deepHoldWindow, deepHoldSamples);
                    fixedAlpha =
                        select(deepFirst, deepAttackAlpha, select(deepSecond, deepSlowAttackAlpha, fixedAlpha));
                    fixedTrace =
                        select(deepFirst, deepAttackTraceMs, select(deepSecond, deepSlowAttackTraceMs, fixedTrace));
                }
                aA = select(autoA, aA, fixedAlpha);
                TA = select(autoA, TA, fixedTrace);
            }

            // Release time: the automatic law.
            Float autoTR{};
            if constexpr (kAutoR)
            {
                const Float magnitude = fabsOf(y);
                // y beyond -1000..1000 has a magnitude above 20 too: the stage's three tests are this one.
                const Mask deep = magnitude > splat(20.0f);
                const Float ramp =
                    clampOf((magnitude / splat(20.0f)) * splat(1.1f) + splat(0.1f), splat(0.1f), splat(1.2f));
                const Float candidate = select(isFinite(y), select(deep, splat(1.2f), ramp), splat(0.1f));
                autoReleaseS = select(autoR, autoLawStep(autoReleaseS, candidate, autoSmoothCoeff, 0.1f, 1.2f, 0.1f),
                                      autoReleaseS);
                const Mask releasing = g > y + splat(0.05f);
                const Float shortened =
                    (releaseBaseS * splat(0.89f)) * select(y >= splat(-15.0f), splat(4.0f), splat(0.08f));
                const Float nearEnd = select(y > splat(-2.75f), shortened * splat(1.12f), shortened);
                const Float releasingTR = select(g > splat(-0.5f), nearEnd, releaseBaseS);
                const Float holdingTR = autoReleaseS * splat(0.327f);
                autoTR = select(releasing, releasingTR, holdingTR);
                releaseBaseS = select(autoR & ~releasing, holdingTR, releaseBaseS);
            }

            // Loudness, quiet passages and the recovery window.
            const Float peakDb = peakLevelAt[j];
            const Mask loud = peakDb > splat(-35.0f);
            const Float gAlt = sanitizeGain(peakGainAt[j]);
            envDb = follow(envDb, gAlt, select(envDb <= gAlt, alpha50ms, alphaAttackFast));
            const Mask quiet = peakDb < splat(-80.0f);
            if (quietFree)
            {
                // No quiet stretch completes or ends: the quiet counts only count, and finishBlock
                // sets them after the block.
            }
            else if (bitsOf(quiet) != 0)
            {
                const Mask counted = quietSamples + splatInt(1);
                const Mask limited = selectInt(crestWindow < counted, crestWindow, counted);
                recoverySamples = selectInt(quiet & (limited == crestWindow), recoveryWindow, recoverySamples);
                const Mask resumes = ~quiet & (quietSamples >= crestWindow);
                if (bitsOf(resumes) != 0) [[unlikely]]
                {
                    recoveryGainDb = select(resumes, lastOutputDb, recoveryGainDb);
                    recoveryActive = selectInt(resumes, release3, recoveryActive);
                    recoveryUsesHeavy = selectInt(resumes, heavyReductionSeen, recoveryUsesHeavy);
                    recoverySamples = selectInt(resumes, recoveryWindow, recoverySamples);
                }
                quietSamples = quiet & limited;
            }
            else
            {
                // Nobody quiet: only a lane leaving a quiet stretch has work.
                const Mask resumes = quietSamples >= crestWindow;
                if (bitsOf(resumes) != 0) [[unlikely]]
                {
                    recoveryGainDb = select(resumes, lastOutputDb, recoveryGainDb);
                    recoveryActive = selectInt(resumes, release3, recoveryActive);
                    recoveryUsesHeavy = selectInt(resumes, heavyReductionSeen, recoveryUsesHeavy);
                    recoverySamples = selectInt(resumes, recoveryWindow, recoverySamples);
                }
                quietSamples = noLane;
            }

            // Program-dependent release of the fixed codes.
            Mask usesMemo = autoR;
            Float memoTR = autoTR;
            if constexpr (kFixedR)
            {
                const Mask programRelease = ~autoR & (g > y);
                if (bitsOf(programRelease) != 0)
                {
                    const Float m = -y;
                    Float factor{};
                    if (anyReleaseOther)
                    {
                        const Float t = clampOf((m - splat(5.0f)) / splat(15.0f), splat(0.0f), one);
                        const Float factorBase = releaseFactorLow + t * releaseFactorSpan;
                        factor =
                            anyRelease2 ? select(release2 & loud, factorBase * splat(180.0f), factorBase) : factorBase;
                    }
                    if (anyRelease3)
                    {
                        const Float factor3Base = select(
                            y >= splat(-6.0f), splat(1.76f),
                            splat(1.76f) + splat(0.8f) * clampOf((m - splat(6.0f)) / splat(12.0f), splat(0.0f), one));
                        factor =
                            select(release3,
                                   select(quiet & heavyReductionSeen, factor3Base * splat(1.17f), factor3Base), factor);
                    }
                    if (anyRelease0)
                    {
                        // 4.2 from -5 dB up, 2.5 below -10 dB, a ramp between (and for a NaN): the
                        // plateaus are chosen beside the ramp, so one select follows it.
                        const Mask high = y >= splat(-5.0f);
                        const Mask flat = high | (y < splat(-10.0f));
                        const Float plateau = select(release0 & flat, select(high, splat(4.2f), splat(2.5f)), factor);
                        factor = select(release0 & ~flat,
                                        splat(4.2f) - splat(1.7f) * (m - splat(5.0f)) / splat(5.0f), plateau);
                    }
                    usesMemo = usesMemo | programRelease;
                    memoTR = select(autoR, autoTR, fixedReleaseS * factor);
                }
            }
            // The kept coefficients are chosen before a new one is computed, so one select follows it.
            Float aR = select(usesMemo, releaseMemoAlpha, fixedReleaseAlpha);
            {
                const Mask need = usesMemo & (memoTR != releaseMemoSeconds);
                if (bitsOf(need) != 0)
                    aR = select(need, refreshMemo(need, memoTR, releaseMemoSeconds, releaseMemoAlpha), aR);
            }
            const Float TR = select(usesMemo, memoTR, fixedReleaseS);

            // Gain update.
            const Mask releases = y <= g;
            const Mask attacks = ~releases & (autoA | gHigh | firstStage | ~deepAttackActive);
            const Mask slowDeep = ~releases & ~attacks;
            Float yNext = select(attacks, (one - aA) * g + aA * y, (one - aR) * g + aR * y);
            if constexpr (kFixedA)
            {
                if (bitsOf(slowDeep) != 0) [[unlikely]]
                {
                    yNext = select(slowDeep, deepSlowAttackAlpha * y + (one - deepSlowAttackAlpha) * g, yNext);
                    TA = select(slowDeep, deepSlowAttackTraceMs, TA);
                }
            }
            deepAttackActive = deepAttackActive & slowDeep;
            gainDb = yNext;
            // A true mask is -1: adding it counts a positive hold down by one.
            deepHoldSamples = deepHoldSamples + (deepHoldSamples > splatInt(0));
            deepAttackActive = deepAttackActive & ~(deepHoldSamples == splatInt(0));

            // Envelopes.
            fastEnvDb = follow(fastEnvDb, g, select(fastEnvDb <= g, fastEnvRiseAlpha, alphaAttackFast));
            const Float shapeTarget = splat(0.85f) * fastEnvDb;
            const Mask gSoft = g > splat(-0.5f);
            {
                Float shapeAlpha = alpha50ms;
                if (anyRelease2)
                {
                    const Float soft2 =
                        select(loud, alpha7200ms, select(shapeEnvDb >= splat(-6.0f), alpha50msB, alpha150ms));
                    shapeAlpha = select(gSoft & release2, soft2, shapeAlpha);
                }
                if (anyRelease0)
                {
                    const Float soft0 = select(shapeEnvDb >= splat(-6.0f), alpha35ms, alpha15ms);
                    shapeAlpha = select(gSoft & release0, soft0, shapeAlpha);
                }
                shapeAlpha = select(shapeTarget < shapeEnvDb, alpha520ms, shapeAlpha);
                shapeEnvDb = follow(shapeEnvDb, shapeTarget, shapeAlpha);
            }
            peakEnvDb = follow(peakEnvDb, g, select(peakEnvDb <= g, alpha50ms, alphaInstant));
            peakEnvSlowDb = peakEnvSlowDb * alpha200ms + (one - alpha200ms) * peakEnvDb;

            // Transient clamp.
            const Float dip = peakEnvSlowDb - peakEnvDb;
            punchArmed = punchArmed | (dip < splat(0.25f));
            const Mask fires = punchArmed & (dip > one) & punches;
            if (bitsOf(fires) != 0) [[unlikely]]
            {
                punchSamples = selectInt(fires, selectInt(lowCrestProgram & punchyPair, deepHoldWindow, punchWindow),
                                         punchSamples);
                punchArmed = punchArmed & ~fires;
            }

            // Onset crest factor (every window complete and none cleared in a quiet-free block).
            if (!quietFree)
            {
                const Mask inWindow = quietSamples < crestWindow;
                const Mask counts = inWindow & (crestCount < crestWindow) & ((crestCount > splatInt(0)) | loud);
                const int need = bitsOf(counts);
                if (need != 0) [[unlikely]]
                    accumulateCrest(need, peakDb);
                const int cleared = bitsOf(~inWindow);
                if (cleared != 0) [[unlikely]]
                {
                    for (int k = 0; k < kWidth; ++k)
                        if ((cleared & (1 << k)) != 0)
                            crestSumSquares[static_cast<std::size_t>(k)] = 0.0;
                    crestCount = inWindow & crestCount;
                    crestPeak = keep(inWindow, crestPeak);
                    lowCrestSignal = lowCrestSignal & inWindow;
                    lowCrestProgram = lowCrestProgram & inWindow;
                    mediumCrestProgram = mediumCrestProgram & inWindow;
                    highCrestProgram = highCrestProgram & inWindow;
                }
            }

            // Punch floor.
            {
                const Mask idle = punchSamples < splatInt(1);
                const Float decayed = punchFloorDb * alphaPunchDecay;
                if (bitsOf(~idle) == 0) [[likely]]
                {
                    punchFloorDb = decayed;
                }
                else
                {
                    const Float depth = select(lowCrestProgram & punchyPair, splat(0.76f), punchDepth);
                    const Float floorTarget = peakEnvDb * depth;
                    const Float followed = select(floorTarget < punchFloorDb,
                                                  follow(punchFloorDb, floorTarget, alphaPunchAttack), punchFloorDb);
                    punchFloorDb = select(idle, decayed, select(-yNext < punchLimit, followed, decayed));
                    punchSamples = selectInt(idle, punchSamples, punchSamples - splatInt(1));
                }
            }

            // Output of the fixed attack codes: shaping, sudden-step limit and recovery glide.
            Float outDb = yNext;
            if constexpr (kFixedA)
            {
                Float threshold = splat(10.5f);
                Float span = splat(3.0f);
                if (anyRelease2)
                {
                    const Mask softRelease = release2 & gSoft;
                    threshold = select(softRelease, splat(8.0f), threshold);
                    span = select(softRelease, splat(5.5f), span);
                }
                const Float t = clampOf((-fastEnvDb - threshold) / span, splat(0.0f), one);
                const Float shaped = minOf(shapeEnvDb, yNext);
                Float fixedOut =
                    minOf(yNext + (shaped - yNext) * t * t * (splat(3.0f) - splat(2.0f) * t), punchFloorDb);
                const Mask stepLimited = gHigh & suddenStep;
                if (bitsOf(stepLimited) != 0) [[unlikely]]
                    fixedOut = select(stepLimited, minOf(yNext, splat(0.58f) * fastEnvDb), fixedOut);

                const Mask recovering = fixedA & recoveryActive;
                if (!quietFree && bitsOf(recovering) != 0)
                {
                    const Float p =
                        clampOf(__builtin_convertvector(recoverySamples, Float) / recoveryWindowF, splat(0.0f), one);
                    const Float loLight = select(attack0, splat(0.853f) + splat(0.147f) * p,
                                                 select(attackUpTo4, splat(0.848f), splat(0.833f) - splat(0.003f) * p));
                    const Float loHeavy = select(attackUpTo3, splat(0.798f) + recoveryHeavySpan * p, splat(0.798f));
                    const Float lo = select(recoveryUsesHeavy, loHeavy, loLight);
                    const Float e = envDb;
                    const Float ga = minOf(gAlt, e);
                    const Float target = lo * (e + (ga - e) * recoveryDepth * p);
                    recoverySamples = selectInt(recovering & (recoverySamples > splatInt(0)),
                                                recoverySamples - splatInt(1), recoverySamples);
                    const Float glided =
                        follow(recoveryGainDb, target, select(target < recoveryGainDb, alphaRecovery, aA));
                    recoveryGainDb = select(recovering, glided, recoveryGainDb);
                    const Mask ends = (recoverySamples == splatInt(0)) & ~loud &
                                      (fabsOf(recoveryGainDb - yNext) < splat(0.05f)) & (recoveryGainDb <= target);
                    recoveryActive = recoveryActive & ~(recovering & ends);
                    fixedOut = select(recovering, minOf(fixedOut, recoveryGainDb), fixedOut);
                }
                outDb = select(fixedA, fixedOut, yNext);
            }

            gainAt[j] = outDb * outScale * outTrim;
            lastOutputDb = outDb;
            heavyReductionSeen = heavyReductionSeen | (outDb < splat(-8.0f));
            attackAt[j] = TA;
            releaseAt[j] = TR;
        }
    };

    template <int Groups, bool kAutoA, bool kFixedA, bool kAutoR, bool kFixedR>
    static void runGroups(std::array<Group, kMaxGroups>& groups, int n) noexcept
    {
        // kWidth samples at a time move between the stages' arrays and the lanes by transposes
        // (reading a chunk before writing it, as sample by sample would); a last shorter chunk
        // sample by sample. One call of step, so that it is inlined once.
        // (Four-lane groups gain nothing from it: they go sample by sample.)
        constexpr int kChunk = kWidth == 8 ? kWidth : 1;
        for (int i = 0; i < n; i += kChunk)
        {
            const int m = std::min(kChunk, n - i);
            for (std::size_t g = 0; g < Groups; ++g)
                groups[g].template loadSamples<kAutoA>(i, m);
            for (int j = 0; j < m; ++j)
                for (std::size_t g = 0; g < Groups; ++g)
                    groups[g].template step<kAutoA, kFixedA, kAutoR, kFixedR>(j);
            for (std::size_t g = 0; g < Groups; ++g)
                groups[g].storeSamples(i, m);
        }
    }

    /// The instance for the release codes present.
    template <int Groups, bool kAutoA, bool kFixedA>
    static void runForRelease(std::array<Group, kMaxGroups>& groups, int n, bool autoR, bool fixedR) noexcept
    {
        if (autoR && fixedR)
            runGroups<Groups, kAutoA, kFixedA, true, true>(groups, n);
        else if (autoR)
            runGroups<Groups, kAutoA, kFixedA, true, false>(groups, n);
        else
            runGroups<Groups, kAutoA, kFixedA, false, true>(groups, n);
    }

    /// The instance for the attack and release codes present.
    template <int Groups>
    static void runFor(std::array<Group, kMaxGroups>& groups, int n, bool autoA, bool fixedA, bool autoR,
                       bool fixedR) noexcept
    {
        if (autoA && fixedA)
            runForRelease<Groups, true, true>(groups, n, autoR, fixedR);
        else if (autoA)
            runForRelease<Groups, true, false>(groups, n, autoR, fixedR);
        else
            runForRelease<Groups, false, true>(groups, n, autoR, fixedR);
    }

    using Groups = std::array<Group, kMaxGroups>;

    /// Advances `batched` signals that the batch can take (see VrelBallisticsLanes::advance),
    /// kWidth to a group. With storage (a cache's), the groups live there from block to block:
    /// fresh, it holds the groups an earlier block left for the same stages and constants; else
    /// they are made there anew. arraysHeld: fresh groups that hold these signals' arrays.
    static void advanceBatch(const Signal* batch, int batched, int n, unsigned char* storage, bool fresh,
                             bool arraysHeld) noexcept
    {
        static_assert(sizeof(Groups) <= VrelBallisticsLanes::ConstantsCache::kBytes &&
                      alignof(Groups) <= alignof(VrelBallisticsLanes::ConstantsCache));
        if (storage == nullptr)
        {
            Groups groups;
            advanceGroups(groups, batch, batched, n, true, false, false);
        }
        else if (fresh)
        {
            advanceGroups(*std::launder(reinterpret_cast<Groups*>(storage)), batch, batched, n, false, true,
                          arraysHeld);
        }
        else
        {
            advanceGroups(*new (storage) Groups, batch, batched, n, true, true, false);
        }
    }

    static void advanceGroups(Groups& groups, const Signal* batch, int batched, int n, bool layOut, bool keep,
                              bool arraysHeld) noexcept
    {
        const int groupCount = (batched + kWidth - 1) / kWidth;
        bool autoA = false, fixedA = false, autoR = false, fixedR = false;
        for (int g = 0; g < groupCount; ++g)
        {
            Group& group = groups[static_cast<std::size_t>(g)];
            group.load(batch + kWidth * g, std::min(kWidth, batched - kWidth * g), layOut, arraysHeld);
            group.planBlock(n);
            autoA = autoA || group.anyAutoAttack;
            fixedA = fixedA || group.anyFixedAttack;
            autoR = autoR || group.anyAutoRelease;
            fixedR = fixedR || group.anyFixedRelease;
        }
        if constexpr (kMaxGroups > 1)
        {
            if (groupCount > 1)
                runFor<kMaxGroups>(groups, n, autoA, fixedA, autoR, fixedR);
            else
                runFor<1>(groups, n, autoA, fixedA, autoR, fixedR);
        }
        else
        {
            runFor<1>(groups, n, autoA, fixedA, autoR, fixedR);
        }
        for (int g = 0; g < groupCount; ++g)
        {
            groups[static_cast<std::size_t>(g)].finishBlock();
            groups[static_cast<std::size_t>(g)].store(keep);
        }
    }
};
