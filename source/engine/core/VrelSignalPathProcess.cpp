// The road of one audio block through the signal path.
#include "engine/core/VrelSignalPath.h"

#include "dsp/filters/BufferOverlap.h"
#include "engine/core/VrelGainReductionTrace.h"
#include "engine/core/VrelRuntimeRouter.h"
#include "engine/core/VrelSignalPathWalks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <emmintrin.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
void copyChannel(const float* from, float* to, int n) noexcept
{
    if (from != to)
        std::memcpy(to, from, static_cast<std::size_t>(n) * sizeof(float));
}
} // namespace

void VrelSignalPath::process(const VrelProcessBlock& block) noexcept
{
    const int n = block.numSamples;
    if (n == 0 || !validateBlock(block))
        return;
    const int channels = block.mainChannelCount;
    const VrelParameters& p = parameters;
    auto work = mutablePointers(workBuffer);
    // The stages' settings follow the parameters alone (and prepare and reset clear them with
    // the flag), so they are written only when the parameters changed (setParameters tells).
    const bool configure = !engineConfigured;
    if (configure)
        configureStages();

    // Input: copy (mono fills both channels), repair and trim; the dry buffer keeps the result,
    // which is also the reference of the gain-reduction trace.
    const bool inputHadNonFinite = takeInput(block.mainChannels, channels, n);

    // Detector feed from the main signal or the host's sidechain. The listen feed is written
    // only for a block that plays it.
    const bool sidechainPresent = block.sidechainChannels != nullptr && block.sidechainChannelCount > 0;
    externalSidechain.setHostBusState(sidechainPresent, sidechainPresent);
    const ExternalSidechainBlockState blockState = externalSidechain.beginBlock(sidechainPresent);
    auto feed = mutablePointers(detectorFeedBuffer);
    auto listenFeed = mutablePointers(sidechainListenBuffer);
    const bool listenPlayed = stageByStage || sidechain.currentParams().listen ||
                              bypassListen.readsSource(VrelBypassListenWrapper::Source::SidechainListen);
    const auto workIn = constPointers(workBuffer);
    // validateBlock and prepare leave the stage nothing to refuse: the block fits its length,
    // the work and feed buffers hold two channels, and the host's sidechain is only read when
    // it is present.
    sidechain.processWellFormedBlock(
        { workIn.data(), channels, block.sidechainChannels, block.sidechainChannelCount, blockState.useExternal },
        { feed.data(), channels, listenPlayed ? listenFeed.data() : nullptr, listenPlayed ? channels : 0 }, n);

    // Compression.
    if (configure)
    {
        configureEngine();
        configuredParameters = parameters;
        engineConfigured = true;
    }
    const CompressionStep step = decideCompression(channels, n, inputHadNonFinite);
    runCompressionStep(step, channels, n);
    lastCompressionStep = step;
    const bool compressorRan = step == CompressionStep::RunCompressor;
    smoothBandGainReduction(n, compressorRan);
    buildGainReductionTrace(channels, n, compressorRan);

    // After the compressor: colour, then makeup, channel listen, dry/wet, output trim, what the
    // host hears and the final safety pass.
    color.processWellFormedBlock(work.data(), channels, n, gainTrace.data());
    const RuntimeRoute route = VrelRuntimeRouter::decide(
        { safety.telemetry().phase != 0, p.sidechainListen == 1, listenCode(), p.bypass == 1, p.dryWetPct });
    if (!finishInOneWalk(block.mainChannels, channels, n))
        finishStageByStage(block.mainChannels, channels, n);

    meterBlock(block);
    publishTelemetry(metering.snapshot(), blockState, route);
}

bool VrelSignalPath::takeInput(const float* const* host, int channels, int n) noexcept
{
    auto work = mutablePointers(workBuffer);
    // The work buffers are the safety pass's kind of channels whenever it is prepared for the
    // block's length (validateBuffers would say the same).
    if (!stageByStage && safety.prepared && n <= safety.maxBlockSize)
    {
        // One walk copies, surveys for the safety pass and, with the input trim resting at unity
        // (it has nothing to change on the finite samples the pass leaves), fills the dry buffer.
        const bool trimRests = trim.inputRestsAtUnity();
        auto dry = mutablePointers(dryBuffer);
        std::array<VrelSafetyWrapper::ChannelSurvey, kChannels> surveys;
        VrelSignalPathWalks::copyInput(host, channels, work.data(), trimRests ? dry.data() : nullptr, n,
                                       surveys.data());
        const bool nonFinite = !surveys[0].finite || (channels == 2 && !surveys[1].finite);
        const bool repaired = safety.finishSurveyedPass(work.data(), channels, n, surveys.data());
        if (!trimRests)
            trim.applyInputTrim(work.data(), channels, n);
        if (!trimRests || repaired)
            for (int c = 0; c < channels; ++c)
                copyChannel(work[c], dry[c], n);
        return nonFinite;
    }

    copyMainTo(workBuffer, host, channels, n);
    // The safety pass looks at every input sample anyway and tells of a non-finite one; the
    // samples it leaves are finite.
    bool inputHadNonFinite = false;
    if (safety.runPassNotingNonFinite(work.data(), channels, n, inputHadNonFinite))
    {
        trim.applyInputTrimToFinite(work.data(), channels, n);
    }
    else
    {
        // Only buffers the pass was not prepared for are refused, which the block's validation
        // already rules out: a guard, not a road.
        inputHadNonFinite = containsNonFinite(work.data(), channels, n);
        trim.applyInputTrim(work.data(), channels, n);
    }
    for (int c = 0; c < channels; ++c)
        copyChannel(work[c], dryBuffer[c].data(), n);
    return inputHadNonFinite;
}

bool VrelSignalPath::finishInOneWalk(float* const* host, int channels, int n) noexcept
{
    // Resting mix, output trim at unity and the processed signal played as it is: the stages
    // after colour only scale, mix and sanitize each sample on its way to the host, and the
    // channel listen feed is not played. The final safety pass takes the walk's survey.
    float wetFraction = 1.0f;
    if (stageByStage || !safety.validateBuffers(host, channels, n) ||
        !dryWet.restingWetFraction(channels, n, wetFraction) || !trim.outputRestsAtUnity() ||
        !bypassListen.takeProcessedAsIs(n))
        return false;
    const auto dry = constPointers(dryBuffer);
    const auto wet = constPointers(workBuffer);
    std::array<VrelSafetyWrapper::ChannelSurvey, kChannels> surveys;
    VrelSignalPathWalks::finishOutput(wet.data(), dry.data(), host, channels, n, { makeupGain(), wetFraction },
                                      surveys.data());
    safety.finishSurveyedPass(host, channels, n, surveys.data());
    return true;
}

void VrelSignalPath::finishStageByStage(float* const* host, int channels, int n) noexcept
{
    auto work = mutablePointers(workBuffer);
    applyMakeupGain(channels, n);
    if (stageByStage || bypassListen.readsSource(VrelBypassListenWrapper::Source::ChannelListen))
        fillChannelListen(channels, n);

    // The mix is written over the wet signal: each of its samples comes from the dry and wet
    // samples at its own index, and the wet signal is not read after it.
    const auto dry = constPointers(dryBuffer);
    const auto wet = constPointers(workBuffer);
    dryWet.processBlock(dry.data(), wet.data(), work.data(), channels, n);
    trim.applyOutputTrim(work.data(), channels, n);

    // Two separate host channels take the selected source straight away; otherwise the stage's
    // stereo result is copied over, channel by channel.
    auto final = mutablePointers(finalBuffer);
    const bool direct = channels == kChannels && !filters::rangesOverlap(host[0], host[1], n);
    float* const* const out = direct ? host : final.data();
    const auto listenIn = constPointers(sidechainListenBuffer);
    const auto channelListenIn = constPointers(channelListenBuffer);
    if (!bypassListen.processBlock(out, dry.data(), wet.data(), listenIn.data(), channelListenIn.data(),
                                   kChannels, n))
    {
        for (int c = 0; c < kChannels; ++c)
            copyChannel(wet[c], out[c], n);
    }
    if (out != host)
        for (int c = 0; c < channels; ++c)
            copyChannel(final[c], host[c], n);
    safety.runPass(host, channels, n);
}

void VrelSignalPath::configureStages() noexcept
{
    const VrelParameters& p = parameters;
    externalSidechain.setSelectedSource(externalSource(p.detectorSource) ? DetectorSource::External
                                                                         : DetectorSource::Internal);
    sidechain.setParams({ static_cast<std::uint8_t>(sidechainSource(p.detectorSource) ? 1 : 0),
                          sidechainHpf(p.sidechainHpf), p.sidechainTiltDbPerOct, p.sidechainListen == 1 });
    color.setBlockParams({ colorMode(p.colorMode), p.drivePct });
    dryWet.setDryDelaySamples(currentLatencySamples.load(std::memory_order_relaxed));
    dryWet.setWetPercent(p.dryWetPct);
    bypassListen.setParams({ static_cast<std::uint8_t>(p.bypass == 1 ? 1 : 0),
                             static_cast<std::uint8_t>(p.sidechainListen == 1 ? 1 : 0), listenCode() });
}

void VrelSignalPath::runCompressionStep(CompressionStep step, int channelCount, int numSamples) noexcept
{
    dsp::VrelMultibandLaneCompressor& lc = laneCompressor;
    if (step == CompressionStep::ObserveSilence || step == CompressionStep::ObserveSubthreshold)
    {
        for (auto& band : lc.ballistics)
            for (VrelBallisticsWrapper& stage : band)
            {
                if (step == CompressionStep::ObserveSilence)
                    stage.observeDigitalSilence(numSamples);
                else
                    stage.observeSubthresholdProgram(numSamples);
            }
        return;
    }
    if (channelCount == 1)
        copyChannel(workBuffer[0].data(), workBuffer[1].data(), numSamples);
    const float* feedRight = detectorFeedBuffer[channelCount == 1 ? 0 : 1].data();
    lc.process(workBuffer[0].data(), workBuffer[1].data(), detectorFeedBuffer[0].data(), feedRight, numSamples);
}

void VrelSignalPath::smoothBandGainReduction(int numSamples, bool compressorRan) noexcept
{
    if (numSamples != smoothingBlockSamples)
    {
        const float fs = static_cast<float>(sampleRate > 0.0 ? sampleRate : kFallbackSampleRate);
        smoothingCoefficient =
            1.0f - std::exp(-(static_cast<float>(numSamples) / fs) / kBandGainReductionTimeConstantS);
        smoothingBlockSamples = numSamples;
    }
    // The six band and lane values side by side, four and two, each stepped as one float would
    // be: s + (target - s) c, kept where finite and not below 0 (false for NaN), else 0.
    static_assert(sizeof(smoothedBandGainReductionDb) == 6 * sizeof(float));
    static_assert(sizeof(laneCompressor.bandGainReductionDb) == 6 * sizeof(float));
    float* smoothed = &smoothedBandGainReductionDb[0][0];
    const float* targets = laneCompressor.bandGainReductionDb[0].data();
    const __m128 c = _mm_set1_ps(smoothingCoefficient);
    const auto step = [c](__m128 s, __m128 target)
    {
        const __m128 next = _mm_add_ps(s, _mm_mul_ps(_mm_sub_ps(target, s), c));
        const __m128 usable = _mm_and_ps(_mm_cmpge_ps(next, _mm_setzero_ps()),
                                         _mm_cmplt_ps(next, _mm_set1_ps(std::numeric_limits<float>::infinity())));
        return _mm_and_ps(usable, next);
    };
    const auto loadTwo = [](const float* values)
    { return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values))); };
    const __m128 firstTargets = compressorRan ? _mm_loadu_ps(targets) : _mm_setzero_ps();
    const __m128 lastTargets = compressorRan ? loadTwo(targets + 4) : _mm_setzero_ps();
    _mm_storeu_ps(smoothed, step(_mm_loadu_ps(smoothed), firstTargets));
    _mm_storel_pi(reinterpret_cast<__m64*>(smoothed + 4), step(loadTwo(smoothed + 4), lastTargets));
    telemetryExchange.publishBandGainReduction(smoothedBandGainReductionDb);
}

void VrelSignalPath::buildGainReductionTrace(int channelCount, int numSamples, bool compressorRan) noexcept
{
    float* gr = grTrace.data();
    float* gain = gainTrace.data();
    if (!compressorRan)
    {
        // The work signal still equals the reference, so every sample shows no reduction.
        std::fill_n(gr, numSamples, 0.0f);
        std::fill_n(gain, numSamples, -0.0f);
        return;
    }
    VrelGainReductionTrace::build(referenceBuffer[0].data(), referenceBuffer[1].data(), workBuffer[0].data(),
                                  workBuffer[1].data(), channelCount, numSamples, kTraceFloor, gr, gain,
                                  laneCompressor.useExactTranscendentals);
}

float VrelSignalPath::makeupGain() noexcept
{
    // The gain only changes with the parameter, so its pow runs only then.
    if (std::bit_cast<std::uint32_t>(parameters.makeupGainDb) != makeupGainMemoBits)
    {
        makeupGainMemoBits = std::bit_cast<std::uint32_t>(parameters.makeupGainDb);
        makeupGainMemo = dbToLinear(parameters.makeupGainDb);
    }
    return makeupGainMemo;
}

void VrelSignalPath::applyMakeupGain(int channelCount, int numSamples) noexcept
{
    const float g = makeupGain();
    if (g == 1.0f)
        return;
    for (int c = 0; c < channelCount; ++c)
    {
        float* x = workBuffer[c].data();
        for (int i = 0; i < numSamples; ++i)
            x[i] *= g;
    }
}

std::uint8_t VrelSignalPath::listenCode() const noexcept
{
    if (laneMode(parameters.channelMode) == 0)
        return 0;
    const std::int32_t code = parameters.msListen;
    return (code >= 0 && code <= 2) ? static_cast<std::uint8_t>(code) : std::uint8_t{ 0 };
}

void VrelSignalPath::fillChannelListen(int channelCount, int numSamples) noexcept
{
    const float* left = workBuffer[0].data();
    const float* right = workBuffer[channelCount == 2 ? 1 : 0].data();
    float* out0 = channelListenBuffer[0].data();
    float* out1 = channelListenBuffer[1].data();
    const bool laneB = parameters.msListen == 2;
    const bool stereo = channelCount == 2;
    switch (laneMode(parameters.channelMode))
    {
        case 1: // L/R: one side, the other silent
            if (laneB)
            {
                std::fill_n(out0, numSamples, 0.0f);
                copyChannel(right, out1, numSamples);
            }
            else
            {
                copyChannel(left, out0, numSamples);
                std::fill_n(out1, numSamples, 0.0f);
            }
            return;
        case 2: // M/S: the side in antiphase, or the mid on both
            if (laneB)
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    const float s = stereo ? (left[i] - right[i]) * 0.5f : 0.0f;
                    out0[i] = s;
                    out1[i] = -s;
                }
            }
            else
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    const float m = stereo ? (left[i] + right[i]) * 0.5f : left[i];
                    out0[i] = m;
                    out1[i] = m;
                }
            }
            return;
        default: // Stereo Linked: the signal as it is
            copyChannel(left, out0, numSamples);
            copyChannel(right, out1, numSamples);
            return;
    }
}

void VrelSignalPath::meterBlock(const VrelProcessBlock& block) noexcept
{
    const auto input = constPointers(dryBuffer);
    const std::array<const float*, kChannels> output{ block.mainChannels[0],
                                                      block.mainChannels[block.mainChannelCount == 2 ? 1 : 0] };
    const auto sidechainFeed = constPointers(detectorFeedBuffer);
    metering.ingest({ input.data(), output.data(), sidechainFeed.data(), grTrace.data(),
                      static_cast<std::uint32_t>(block.mainChannelCount), block.numSamples,
                      laneMode(parameters.channelMode) },
                    safety.telemetry().phase != 0);
}

void VrelSignalPath::publishTelemetry(const MeterSnapshot& meters, const ExternalSidechainBlockState& blockState,
                                      RuntimeRoute route) noexcept
{
    VrelTelemetrySnapshot t;
    t.inputPeakDb = meters.inputPeakDb;
    t.outputPeakDb = meters.outputPeakDb;
    t.inputRmsDb = meters.inputRmsDb;
    t.outputRmsDb = meters.outputRmsDb;
    t.channelInputPeakDb = meters.channelInputPeakDb;
    t.channelOutputPeakDb = meters.channelOutputPeakDb;
    t.laneInputRmsDb = meters.laneInputRmsDb;
    t.laneOutputRmsDb = meters.laneOutputRmsDb;
    t.gainReductionDb = meters.gainReductionDb;
    t.sidechainLevelDb = meters.sidechainLevelDb;
    t.outputClipped = meters.outputClipped;
    t.safetyActive = meters.safetyActive;
    t.externalSidechainMissing = blockState.externalMissingReported;
    t.stateMissingParameters = false;
    t.qualityCode = static_cast<std::uint8_t>(quality.telemetry().activeMode);
    t.detectorSourceCode = static_cast<std::uint8_t>(parameters.detectorSource);
    t.channelModeCode = static_cast<std::uint8_t>(parameters.channelMode);
    t.colorModeCode = static_cast<std::uint8_t>(parameters.colorMode);
    t.routeCode = static_cast<std::uint8_t>(route);
    telemetryExchange.publishAudioThread(t);
}
} // namespace tarvesh::dunmeresaucebuscomp
