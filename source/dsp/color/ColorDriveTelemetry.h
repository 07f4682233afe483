#pragma once

#include "dsp/color/BusCompressorColorMode.h"

namespace tarvesh::color
{
/// What the colour drive did on its last valid sample. Plain value.
struct ColorDriveTelemetry
{
    BusCompressorColorMode mode = BusCompressorColorMode::Clean;
    float driveAmount = 0.0f; // 0..1
    bool dcBlockActive = false;
};
} // namespace tarvesh::color
