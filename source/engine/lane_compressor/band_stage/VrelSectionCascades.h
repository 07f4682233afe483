#pragma once

#include "engine/maths/VrelLaneCompressorMath.h"

#include <array>
#include <cstdint>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// Runs the second-order section cascades of several bands and lanes side by side, so that the
/// band stage's recursive filters share their instructions instead of waiting on each other's
/// latency: cascades of two or four sections that filter into other arrays run as a pipeline
/// (a signal's sections in the lanes of one vector), any others four signals per vector. Every
/// lane performs exactly the float operations of VrelLaneCompressorMath::step
/// (tarvesh::filters::BiquadLanes::stepWithoutOffset), so each signal's output and state words
/// are bit-identical to stepping its sections one by one. Stateless; audio thread.
class VrelSectionCascades
{
public:
    using Coefficients = VrelLaneCompressorMath::Coefficients;
    using SectionState = VrelLaneCompressorMath::SectionState;

    static constexpr int kMaxSections = 24;

    /// One signal: n samples in, n samples out (may be the same array), its own coefficients and
    /// state words for `sections` sections (0..24; 0 copies the input).
    struct Signal
    {
        const float* input = nullptr;
        float* output = nullptr;
        const Coefficients* coefficients = nullptr;
        SectionState* state = nullptr;
        int sections = 0;
    };

    /// The arrays of up to eight cascades in the order a pipelined run takes them (spare slots
    /// repeat the first signal).
    struct Slots
    {
        std::array<const float*, 8> inputs{};
        std::array<float*, 8> outputs{};
        std::array<SectionState*, 8> states{};
        std::array<const Coefficients*, 8> coefficients{};
    };

    /// What run keeps from block to block for one caller whose signals seldom change (the band
    /// stage's fixed filters): the signals it saw last in the order its kernels take them, the
    /// vectors of their shared coefficients and which block lengths let their outputs overlap
    /// their inputs. The run compares the signals and the coefficients' words with what it keeps
    /// and takes them afresh when they differ, so the results never depend on it. Written by run
    /// only; a default one holds nothing.
    struct Kept
    {
        static constexpr int kMaxSignals = 8;
        int count = 0;
        std::array<Signal, kMaxSignals> signals{};
        Slots slots{};
        int depth = 0;            ///< the signals' common section count, 0 when they do not suit the kept run
        int overlapFreeUpTo = 0;  ///< the longest block known to overlap no input with an output
        int overlapFrom = std::numeric_limits<int>::max(); ///< the shortest block known to overlap one
        bool coefficientsKept = false; ///< whether coefficients and vectors hold the signals' coefficients
        std::array<Coefficients, 4> coefficients{};
        /// b0, b1, b2, a1 and a2 of eight pipelined lanes (lane L: section L % depth).
        alignas(32) std::array<std::array<float, 8>, 5> vectors{};
        /// Where the signals were last found to be those kept, and their writer's stamp then
        /// (0: none).
        const Signal* stampedFrom = nullptr;
        std::uint64_t stamp = 0;
    };

    /// Filters n samples of each of `count` signals. Audio thread.
    static void run(const Signal* signals, int count, int n) noexcept;

    /// run with what kept holds from earlier blocks of the same signals (the same results; none
    /// kept when null). signalsStamp: 0, or a number that the signals' writer gives them afresh
    /// whenever it writes them, never the same for other signals: the same array of signals
    /// with the stamp they had when last compared needs no second look. Audio thread.
    static void run(const Signal* signals, int count, int n, Kept* kept, std::uint64_t signalsStamp = 0) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
