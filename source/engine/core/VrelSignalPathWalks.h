#pragma once

#include "engine/stages/VrelSafetyWrapper.h"

namespace tarvesh::dunmeresaucebuscomp
{
/// The signal path's walks over a block that do the work of several stages in one look at each
/// sample, for the settings under which those stages only copy, scale, mix or sanitize: the
/// host's input into the work (and dry) buffers, and the processed signal from makeup to the
/// host's output. Each surveys what it writes for the safety pass that follows
/// (VrelSafetyWrapper::finishSurveyedPass), so the samples are read once. Stateless; audio
/// thread.
class VrelSignalPathWalks
{
public:
    using ChannelSurvey = VrelSafetyWrapper::ChannelSurvey;

    /// Copies n samples of host channels 0 and 1 to work channels 0 and 1 (one host channel fills
    /// both) and, when dry is not null, of each of the channelCount channels to dry as well;
    /// surveys[k] gets the survey of channel k < channelCount.
    static void copyInput(const float* const* host, int channelCount, float* const* work, float* const* dry,
                          int n, ChannelSurvey* surveys) noexcept;

    /// What the stages after colour do to each sample.
    struct Finish
    {
        float makeupGain = 1.0f;  ///< skipped at 1, as the makeup stage does
        float wetFraction = 1.0f; ///< VrelDryWetWrapper::mixSample's rule
    };

    /// For each of the channelCount channels: the wet sample times the makeup gain, mixed with
    /// the dry sample, 0 when not finite (the output trim at unity), written to out;
    /// surveys[k] gets the survey of out channel k. Out is clear of wet and dry.
    static void finishOutput(const float* const* wet, const float* const* dry, float* const* out, int channelCount,
                             int n, Finish finish, ChannelSurvey* surveys) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp
