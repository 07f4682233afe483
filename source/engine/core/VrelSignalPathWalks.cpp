#include "engine/core/VrelSignalPathWalks.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorLanes4.h"
#include "dsp/VectorLanes8.h"
#include "dsp/WideVectorRegion.h"
#include "engine/stages/VrelDryWetWrapper.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using ChannelSurvey = VrelSafetyWrapper::ChannelSurvey;

/// How the dry/wet stage mixes at a resting wet fraction.
constexpr int kWetOnly = 0;
constexpr int kDryOnly = 1;
constexpr int kBlend = 2;

#include "engine/core/VrelSignalPathWalkKernels.inl"
} // namespace

// The eight-lane loops: the same kernels compiled for AVX2.
KBC_WIDE_VECTOR_REGION_BEGIN
namespace
{
namespace wide
{
#include "engine/core/VrelSignalPathWalkKernels.inl"
} // namespace wide

int copySurveyedWide(const float* const* x, float* const* work, float* const* dry, int channels, int n,
                     ChannelSurvey* surveys) noexcept
{
    using Lanes = tarvesh::dsp::VectorLanes8;
    return dry != nullptr ? wide::copySurveyedLanes<Lanes, true>(x, work, dry, channels, n, surveys)
                          : wide::copySurveyedLanes<Lanes, false>(x, work, dry, channels, n, surveys);
}

template <bool kMakeup, int kMix>
int finishWide(const float* const* wet, const float* const* dry, float* const* out, int channels, int n, float gain,
               float wetFraction, ChannelSurvey* surveys) noexcept
{
    return wide::finishLanes<tarvesh::dsp::VectorLanes8, kMakeup, kMix>(wet, dry, out, channels, n, gain,
                                                                         wetFraction, surveys);
}
} // namespace
KBC_WIDE_VECTOR_REGION_END

namespace
{
/// One channel of copyInput from sample i on: four lanes, then one at a time.
void copySurveyedFrom(const float* x, float* work, float* dry, int i, int n, ChannelSurvey& survey) noexcept
{
    using Lanes = tarvesh::dsp::VectorLanes4;
    const float* from[1]{ x + i };
    float* to[1]{ work + i };
    float* dryTo[1]{ dry != nullptr ? dry + i : nullptr };
    i += dry != nullptr ? copySurveyedLanes<Lanes, true>(from, to, dryTo, 1, n - i, &survey)
                        : copySurveyedLanes<Lanes, false>(from, to, nullptr, 1, n - i, &survey);
    for (; i < n; ++i)
    {
        work[i] = x[i];
        if (dry != nullptr)
            dry[i] = x[i];
        VrelSafetyWrapper::surveySample(x[i], survey);
    }
}

/// finishOutput for one makeup and mix choice: every channel in the widest lanes, then each
/// from where those stopped in four, then one at a time.
template <bool kMakeup, int kMix>
void finishChannels(const float* const* wet, const float* const* dry, float* const* out, int channelCount, int n,
                    VrelSignalPathWalks::Finish finish, bool wide, ChannelSurvey* surveys) noexcept
{
    const float g = finish.makeupGain;
    const float b = finish.wetFraction;
    const int done = wide ? finishWide<kMakeup, kMix>(wet, dry, out, channelCount, n, g, b, surveys) : 0;
    if (done == n)
        return;
    for (int k = 0; k < channelCount; ++k)
    {
        int i = done;
        const float* wetFrom[1]{ wet[k] + i };
        const float* dryFrom[1]{ dry[k] + i };
        float* to[1]{ out[k] + i };
        i += finishLanes<tarvesh::dsp::VectorLanes4, kMakeup, kMix>(wetFrom, dryFrom, to, 1, n - i, g, b,
                                                                     &surveys[k]);
        for (; i < n; ++i)
        {
            const float w = kMakeup ? wet[k][i] * g : wet[k][i];
            const float y = VrelDryWetWrapper::mixSample(dry[k][i], w, b);
            out[k][i] = std::isfinite(y) ? y : 0.0f;
            VrelSafetyWrapper::surveySample(out[k][i], surveys[k]);
        }
    }
}

template <int kMix>
void finishChannelsWithMakeup(const float* const* wet, const float* const* dry, float* const* out, int channelCount,
                              int n, VrelSignalPathWalks::Finish finish, bool wide, ChannelSurvey* surveys) noexcept
{
    if (finish.makeupGain != 1.0f)
        finishChannels<true, kMix>(wet, dry, out, channelCount, n, finish, wide, surveys);
    else
        finishChannels<false, kMix>(wet, dry, out, channelCount, n, finish, wide, surveys);
}
} // namespace

void VrelSignalPathWalks::copyInput(const float* const* host, int channelCount, float* const* work,
                                    float* const* dry, int n, ChannelSurvey* surveys) noexcept
{
    for (int k = 0; k < channelCount; ++k)
        surveys[k] = {};
    const int done = tarvesh::dsp::wideVectorsAvailable() ? copySurveyedWide(host, work, dry, channelCount, n, surveys)
                                                          : 0;
    if (done != n)
        for (int k = 0; k < channelCount; ++k)
            copySurveyedFrom(host[k], work[k], dry != nullptr ? dry[k] : nullptr, done, n, surveys[k]);
    if (channelCount == 1)
        std::memcpy(work[1], host[0], static_cast<std::size_t>(n) * sizeof(float));
}

void VrelSignalPathWalks::finishOutput(const float* const* wet, const float* const* dry, float* const* out,
                                       int channelCount, int n, Finish finish, ChannelSurvey* surveys) noexcept
{
    const bool wide = tarvesh::dsp::wideVectorsAvailable();
    const float b = finish.wetFraction;
    for (int k = 0; k < channelCount; ++k)
        surveys[k] = {};
    // The mix choice depends on the block's wet fraction alone, so it is made once for all channels.
    if (!std::isfinite(b) || b >= 1.0f)
        finishChannelsWithMakeup<kWetOnly>(wet, dry, out, channelCount, n, finish, wide, surveys);
    else if (b <= 0.0f)
        finishChannels<false, kDryOnly>(wet, dry, out, channelCount, n, finish, wide, surveys);
    else
        finishChannelsWithMakeup<kBlend>(wet, dry, out, channelCount, n, finish, wide, surveys);
}
} // namespace tarvesh::dunmeresaucebuscomp
