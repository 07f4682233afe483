#pragma once

#include "engine/maths/VrelLaneCompressorMath.h"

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

    /// Filters n samples of each of `count` signals. Audio thread.
    static void run(const Signal* signals, int count, int n) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
