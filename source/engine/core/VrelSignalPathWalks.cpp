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

int copySurveyedWide(const float* x, float* work, float* dry, int n, ChannelSurvey& survey) noexcept
{
    return dry != nullptr ? wide::copySurveyedLanes<tarvesh::dsp::VectorLanes8, true>(x, work, dry, n, survey)
                          : wide::copySurveyedLanes<tarvesh::dsp::VectorLanes8, false>(x, work, dry, n, survey);
}

template <bool kMakeup, int kMix>
int finishWide(const float* wet, const float* dry, float* out, int n, float gain, float wetFraction,
               ChannelSurvey& survey) noexcept
{
    return wide::finishLanes<tarvesh::dsp::VectorLanes8, kMakeup, kMix>(wet, dry, out, n, gain, wetFraction, survey);
}
} // namespace
KBC_WIDE_VECTOR_REGION_END

namespace
{
/// One channel of copyInput: the widest lanes, then four, then one at a time.
void copySurveyed(const float* x, float* work, float* dry, int n, bool wide, ChannelSurvey& survey) noexcept
{
    int i = wide ? copySurveyedWide(x, work, dry, n, survey) : 0;
    if (i == n)
        return;
    i += dry != nullptr
             ? copySurveyedLanes<tarvesh::dsp::VectorLanes4, true>(x + i, work + i, dry + i, n - i, survey)
             : copySurveyedLanes<tarvesh::dsp::VectorLanes4, false>(x + i, work + i, nullptr, n - i, survey);
    for (; i < n; ++i)
    {
        work[i] = x[i];
        if (dry != nullptr)
            dry[i] = x[i];
        VrelSafetyWrapper::surveySample(x[i], survey);
    }
}

/// One channel of finishOutput for one makeup and mix choice.
template <bool kMakeup, int kMix>
void finishChannel(const float* wet, const float* dry, float* out, int n, VrelSignalPathWalks::Finish finish,
                   bool wide, ChannelSurvey& survey) noexcept
{
    const float g = finish.makeupGain;
    const float b = finish.wetFraction;
    int i = wide ? finishWide<kMakeup, kMix>(wet, dry, out, n, g, b, survey) : 0;
    if (i == n)
        return;
    i += finishLanes<tarvesh::dsp::VectorLanes4, kMakeup, kMix>(wet + i, dry + i, out + i, n - i, g, b, survey);
    for (; i < n; ++i)
    {
        const float w = kMakeup ? wet[i] * g : wet[i];
        const float y = VrelDryWetWrapper::mixSample(dry[i], w, b);
        out[i] = std::isfinite(y) ? y : 0.0f;
        VrelSafetyWrapper::surveySample(out[i], survey);
    }
}

template <int kMix>
void finishChannelWithMakeup(const float* wet, const float* dry, float* out, int n, VrelSignalPathWalks::Finish finish,
                   bool wide, ChannelSurvey& survey) noexcept
{
    if (finish.makeupGain != 1.0f)
        finishChannel<true, kMix>(wet, dry, out, n, finish, wide, survey);
    else
        finishChannel<false, kMix>(wet, dry, out, n, finish, wide, survey);
}
} // namespace

void VrelSignalPathWalks::copyInput(const float* const* host, int channelCount, float* const* work,
                                    float* const* dry, int n, ChannelSurvey* surveys) noexcept
{
    const bool wide = tarvesh::dsp::wideVectorsAvailable();
    for (int k = 0; k < channelCount; ++k)
    {
        surveys[k] = {};
        copySurveyed(host[k], work[k], dry != nullptr ? dry[k] : nullptr, n, wide, surveys[k]);
    }
    if (channelCount == 1)
        std::memcpy(work[1], host[0], static_cast<std::size_t>(n) * sizeof(float));
}

void VrelSignalPathWalks::finishOutput(const float* const* wet, const float* const* dry, float* const* out,
                                       int channelCount, int n, Finish finish, ChannelSurvey* surveys) noexcept
{
    const bool wide = tarvesh::dsp::wideVectorsAvailable();
    const float b = finish.wetFraction;
    for (int k = 0; k < channelCount; ++k)
    {
        surveys[k] = {};
        if (!std::isfinite(b) || b >= 1.0f)
            finishChannelWithMakeup<kWetOnly>(wet[k], dry[k], out[k], n, finish, wide, surveys[k]);
        else if (b <= 0.0f)
            finishChannel<false, kDryOnly>(wet[k], dry[k], out[k], n, finish, wide, surveys[k]);
        else
            finishChannelWithMakeup<kBlend>(wet[k], dry[k], out[k], n, finish, wide, surveys[k]);
    }
}
} // namespace tarvesh::dunmeresaucebuscomp
