#pragma once

#include "dsp/color/BusCompressorColorDrive.h"

#include <xmmintrin.h>

namespace tarvesh::color
{
/// Two drives (a stereo pair) coloured side by side: lane 0 of a vector is the first drive's
/// sample, lane 1 the second's. Each lane performs exactly the float operations of
/// BusCompressorColorDrive::processSample for a valid colouring mode (not Clean) at a drive
/// above 0. The DC blockers' state is held here for a run and written back by finish() (only
/// in the modes that block DC). Audio thread.
class BusCompressorColorDrivePair
{
public:
    BusCompressorColorDrivePair(BusCompressorColorDrive& firstDrive, BusCompressorColorDrive& secondDrive,
                                BusCompressorColorMode colorMode, float drivePercent) noexcept
        : first(firstDrive), second(secondDrive), mode(colorMode),
          amount(BusCompressorColorDrive::driveAmount(drivePercent)),
          terms(BusCompressorColorDrive::curveTerms(colorMode, amount)),
          dcBlock(BusCompressorColorDrive::blocksDc(colorMode)),
          dcCoefficient(_mm_setzero_ps()), previousInput(_mm_setzero_ps()), previousOutput(_mm_setzero_ps())
    {
        // A mode without the blocker never reads or changes its state.
        if (dcBlock)
        {
            dcCoefficient = _mm_setr_ps(firstDrive.dcCoefficient, secondDrive.dcCoefficient, 0.0f, 0.0f);
            previousInput = _mm_setr_ps(firstDrive.dcPreviousInput, secondDrive.dcPreviousInput, 0.0f, 0.0f);
            previousOutput = _mm_setr_ps(firstDrive.dcPreviousOutput, secondDrive.dcPreviousOutput, 0.0f, 0.0f);
        }
    }

    /// True when the pair computes what processSample computes: a valid colouring mode at a
    /// drive above 0.
    static bool applies(BusCompressorColorMode mode, float drivePercent) noexcept
    {
        return BusCompressorColorDrive::isValidMode(mode) && mode != BusCompressorColorMode::Clean &&
               BusCompressorColorDrive::driveAmount(drivePercent) != 0.0f;
    }

    /// One sample of each drive (lanes 0 and 1 of x).
    __m128 process(__m128 x) noexcept
    {
        __m128 s = shape(x);
        if (dcBlock)
        {
            const __m128 y = _mm_add_ps(_mm_mul_ps(dcCoefficient, previousOutput), _mm_sub_ps(s, previousInput));
            previousInput = s;
            previousOutput = y;
            s = y;
        }
        processed = true;
        return sanitize(s, BusCompressorColorDrive::kOutputLimit);
    }

    /// Two frames after each other in each of x01 and x23 (lanes: first drive, second drive,
    /// first drive, second drive): the outputs of four samples of each drive, exactly as four
    /// process calls give them. The curves of all eight samples run side by side; only the DC
    /// blockers' recursion goes frame by frame.
    void processFourFrames(__m128 x01, __m128 x23, __m128& y01, __m128& y23) noexcept
    {
        __m128 s01 = shape(x01);
        __m128 s23 = shape(x23);
        if (dcBlock)
        {
            // s - the previous s of the same drive, for all four frames at once.
            const __m128 d01 = _mm_sub_ps(s01, _mm_movelh_ps(previousInput, s01));
            const __m128 d23 = _mm_sub_ps(s23, _mm_shuffle_ps(s01, s23, _MM_SHUFFLE(1, 0, 3, 2)));
            const __m128 c = _mm_movelh_ps(dcCoefficient, dcCoefficient);
            // y = c y' + d, each frame's lanes from the one before.
            const __m128 y0 = _mm_add_ps(_mm_mul_ps(c, previousOutput), d01);
            const __m128 y1 = _mm_add_ps(_mm_mul_ps(c, _mm_movelh_ps(y0, y0)), d01);
            s01 = _mm_shuffle_ps(y0, y1, _MM_SHUFFLE(3, 2, 1, 0));
            const __m128 y2 = _mm_add_ps(_mm_mul_ps(c, _mm_movehl_ps(s01, s01)), d23);
            const __m128 y3 = _mm_add_ps(_mm_mul_ps(c, _mm_movelh_ps(y2, y2)), d23);
            previousInput = _mm_movehl_ps(s23, s23);
            s23 = _mm_shuffle_ps(y2, y3, _MM_SHUFFLE(3, 2, 1, 0));
            previousOutput = _mm_movehl_ps(s23, s23);
        }
        processed = true;
        y01 = sanitize(s01, BusCompressorColorDrive::kOutputLimit);
        y23 = sanitize(s23, BusCompressorColorDrive::kOutputLimit);
    }

    /// Writes the DC blockers' state and, after at least one sample, the telemetry back.
    void finish() noexcept
    {
        if (dcBlock)
        {
            alignas(16) float input[4];
            alignas(16) float output[4];
            _mm_store_ps(input, previousInput);
            _mm_store_ps(output, previousOutput);
            first.dcPreviousInput = input[0];
            second.dcPreviousInput = input[1];
            first.dcPreviousOutput = output[0];
            second.dcPreviousOutput = output[1];
        }
        if (processed)
        {
            first.remember(mode, amount, dcBlock);
            second.remember(mode, amount, dcBlock);
        }
    }

private:
    /// processSample's input sanitizing, curve and soft limit, lane by lane.
    __m128 shape(__m128 x) const noexcept
    {
        x = sanitize(x, BusCompressorColorDrive::kInputLimit);
        const __m128 x2 = _mm_mul_ps(x, x);
        const __m128 odd = _mm_sub_ps(x, _mm_div_ps(_mm_mul_ps(x2, x), _mm_set1_ps(3.0f)));
        const __m128 even = _mm_sub_ps(x2, _mm_div_ps(_mm_mul_ps(x2, x2), _mm_set1_ps(4.0f)));
        const __m128 s = _mm_add_ps(_mm_add_ps(x, _mm_mul_ps(_mm_set1_ps(terms.k3), odd)),
                                    _mm_mul_ps(_mm_set1_ps(terms.k4), even));
        return _mm_div_ps(s, _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(_mm_set1_ps(0.5f), magnitude(s))));
    }

    static __m128 magnitude(__m128 v) noexcept
    {
        return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    }

    static __m128 select(__m128 mask, __m128 a, __m128 b) noexcept
    {
        return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
    }

    /// processSample's sanitizing: +0 for a non-finite or tiny value, else limited to +-limit.
    static __m128 sanitize(__m128 v, float limit) noexcept
    {
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(v, v), _mm_setzero_ps());
        const __m128 keep =
            _mm_and_ps(finite, _mm_cmpge_ps(magnitude(v), _mm_set1_ps(BusCompressorColorDrive::kSmallestMagnitude)));
        const __m128 low = _mm_set1_ps(-limit);
        const __m128 high = _mm_set1_ps(limit);
        const __m128 limited = select(_mm_cmplt_ps(v, low), low, select(_mm_cmpgt_ps(v, high), high, v));
        return _mm_and_ps(keep, limited);
    }

    BusCompressorColorDrive& first;
    BusCompressorColorDrive& second;
    BusCompressorColorMode mode;
    float amount;
    BusCompressorColorDrive::CurveTerms terms;
    bool dcBlock;
    __m128 dcCoefficient;
    __m128 previousInput;
    __m128 previousOutput;
    bool processed = false;
};
} // namespace tarvesh::color
