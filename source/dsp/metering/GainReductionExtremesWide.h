#pragma once

namespace tarvesh::metering
{
/// The extremes of the first count (any count) gain reductions in dB after
/// LevelAndGainReductionMeterCore's limits (NaN and negatives become +0, -0 stays, then at most
/// maxDb), eight at a time in AVX2 vectors, met with low and high. Returns false, with low and
/// high untouched, when a limited value is -0: only then could the order in which the extremes
/// are met matter. Call only where tarvesh::dsp::wideVectorsAvailable() says yes.
bool gainReductionExtremesWide(const float* db, int count, float maxDb, float& low, float& high) noexcept;
} // namespace tarvesh::metering
