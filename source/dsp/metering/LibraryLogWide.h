#pragma once

namespace tarvesh::metering
{
/// std::log of count floats in [0.5, 2), bit for bit, eight at a time in AVX2 vectors: the C
/// library's single-precision logarithm (glibc since 2.27, the table-and-polynomial one in double
/// precision) step for step, its table lookup a gather. Its FMA build and its plain build give
/// the same floats on that range, so plain multiplies and adds serve for both. Call only where
/// tarvesh::dsp::wideVectorsAvailable() says yes.
void naturalLogsOfMantissasWide(const float* mantissas, float* logs, int count) noexcept;

/// LevelAndGainReductionMeterCore::linearToDbfsBlock, bit for bit, in one pass of eight levels at
/// a time with the logarithms above in the same vectors. Call only where
/// tarvesh::dsp::wideVectorsAvailable() says yes.
void linearToDbfsBlockWide(const float* x, float* db, int count) noexcept;

/// LevelAndGainReductionMeterCore::levelsDbOfLanes, bit for bit, eight lanes at a time: the
/// roots mean square in the vectors that convert them, for lanes 0..count-1 and the rest of
/// their last eight. Call only where tarvesh::dsp::wideVectorsAvailable() says yes.
void levelsDbOfLanesWide(const float* envelopes, const double* sumSquares, const int* channels, int frameCount,
                         int count, float* peakDb, float* rmsDb) noexcept;
} // namespace tarvesh::metering
