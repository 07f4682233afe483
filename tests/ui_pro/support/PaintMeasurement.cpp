/*
 * Builds screen paint measurements on PaintCounter and the message-loop pumps: paintThrough waits
 * for a paint and then lingers, and measureWithoutUnaskedPaints repeats a measurement.
 */
#include "ui_pro/support/PaintMeasurement.h"

#include "ui_pro/support/MessageLoop.h"

namespace tarvesh::ui_pro::uitest
{
bool paintThrough(const PaintCounter& holder, int stretchMilliseconds, int limitMilliseconds)
{
    // With no pass within the limit, false comes back without the extra stretch of pumping.
    if (! pumpUntil([&holder] { return holder.passes() > 0; }, limitMilliseconds))
        return false;
    pumpMessages(stretchMilliseconds);
    return true;
}

bool measureWithoutUnaskedPaints(const PaintCounter& cover, const std::function<void()>& measure, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        measure();
        // Because measure resets the counters, this reads only the latest attempt; with attempts
        // of 0 or less nothing is measured and the result is false.
        if (cover.unaskedPasses() == 0)
            return true;
    }
    return false;
}
} // namespace tarvesh::ui_pro::uitest
