#pragma once

#include "dsp/color/BusCompressorColorDrive.h"
#include "dsp/color/BusCompressorColorMode.h"
#include "dsp/smoothing/OnePoleSmoother.h"

#include <array>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// Colour character; the values of VrelColorModeCode. Values above 3 are invalid.
enum class ColorMode : std::uint8_t
{
    Clean = 0,
    ClassicVca = 1,
    Console = 2,
    Drive = 3,
};

/// The colour stage's settings for a block.
struct ColorParams
{
    ColorMode mode = ColorMode::Clean;
    float drivePct = 0.0f; ///< 0..100
};

/// A drive percentage that takes effect at a sample of a block.
struct ColorAutomationPoint
{
    int position = 0; ///< sample index within the block
    float value = 0.0f;
};

/// What the colour stage is doing. Plain value.
struct ColorTelemetry
{
    ColorMode activeMode = ColorMode::Clean;
    ColorMode requestedMode = ColorMode::Clean;
    float currentDrivePct = 0.0f;
    bool modeChangePending = false;
};

/// Harmonic colour after the compressor. The colour curve always runs at full drive; the smoothed
/// drive percentage and the momentary gain reduction set how much of it is mixed in, so an
/// uncompressed signal stays clean and the colour follows the compression (strongest near 12 dB
/// of gain reduction). A mode change takes effect at the start of the next block. Plain value;
/// prepare and reset on the message thread, the rest on the audio thread.
class VrelColorWrapper
{
public:
    static constexpr int kChannels = 2;
    static constexpr float kSmoothingTimeMs = 20.0f;

    /// Rate in Hz (48000 when unusable) and block limit (512 when not above 0, at most 8192);
    /// the drive smoother starts at the stored drive. Message thread.
    void prepare(double sampleRate, int maxBlockSize) noexcept;

    /// Clean mode, drive 0 at once, no pending change, fresh drives.
    void reset() noexcept;

    /// Sets the drive target and requests the mode (invalid modes request Clean). Audio thread.
    void setBlockParams(const ColorParams& params) noexcept;

    /// Colours the channels in place. gainTrace holds one value per sample, the applied gain in
    /// dB (the negated gain reduction), or is null (no colour is mixed in). Nothing happens for an
    /// unusable call. Audio thread.
    void processBlock(float* const* channels, int channelCount, int numSamples,
                      const ColorAutomationPoint* points, int pointCount, const float* gainTrace) noexcept;

    /// processBlock without automation points for a call validateProcessCall accepts, without
    /// its checks: prepared, 1 or 2 present channels that do not overlap, numSamples within
    /// 0..maxBlockSize. The signal path's blocks meet that by construction. Audio thread.
    void processWellFormedBlock(float* const* channels, int channelCount, int numSamples,
                                const float* gainTrace) noexcept;

    ColorTelemetry telemetry() const noexcept;

    static bool isValid(ColorMode mode) noexcept { return static_cast<std::uint8_t>(mode) < 4; }
    /// A valid mode, else Clean.
    static ColorMode sanitizeMode(ColorMode mode) noexcept { return isValid(mode) ? mode : ColorMode::Clean; }
    /// The colour drive's mode of the same value (Clean for an invalid mode).
    static color::BusCompressorColorMode mapMode(ColorMode mode) noexcept
    {
        switch (mode)
        {
        case ColorMode::ClassicVca:
            return color::BusCompressorColorMode::ClassicVca;
        case ColorMode::Console:
            return color::BusCompressorColorMode::Console;
        case ColorMode::Drive:
            return color::BusCompressorColorMode::Drive;
        default:
            return color::BusCompressorColorMode::Clean;
        }
    }
    /// 0 for a non-finite or negative drive, 100 above 100, else the value.
    static float sanitizeDrive(float drivePct) noexcept;
    /// How strongly the colour is mixed in at a gain-trace value (dB, the negated gain reduction):
    /// 0 without reduction or below 0.5 dB of it, rising to 1.2 at 12 dB and settling at 0.84
    /// from 18 dB.
    static float weightForGain(float gainTraceDb) noexcept;
    /// False for a null pointer or n <= 0, else whether the ranges of n floats overlap.
    static bool rangesOverlap(const float* a, const float* b, int n) noexcept;

    /// True when the call can run: prepared, 1 or 2 channels (no more than driveCount), 0..maxBlockSize
    /// samples, present and non-overlapping channels and usable points.
    bool validateProcessCall(const color::BusCompressorColorDrive* driveArray, int driveCount,
                             float* const* channels, int channelCount, int numSamples,
                             const ColorAutomationPoint* points, int pointCount) const noexcept;

    std::array<color::BusCompressorColorDrive, kChannels> drives{};
    smoothing::OnePoleSmoother driveSmoother;
    ColorMode activeMode = ColorMode::Clean;
    ColorMode requestedMode = ColorMode::Clean;
    float driveTargetPct = 0.0f;
    int maxBlockSize = 512;
    bool prepared = false;
    bool modeChangePending = false;

private:
    // The block road's steps are declared inline and defined in VrelColorWrapper.cpp, their only
    // user: the engine is built position independent, where a function that is not inline may
    // be replaced at load time and so is never inlined into its callers.
    /// Makes a pending mode change the active mode.
    inline void takeRequestedMode() noexcept;
    inline void colorSpan(float* const* channels, int channelCount, int begin, int end,
                          const float* gainTrace) noexcept;
    /// colorSpan of two channels in a colouring mode, both curves side by side.
    inline void colorStereoSpan(float* const* channels, int begin, int end, const float* gainTrace,
                                color::BusCompressorColorMode mode) noexcept;
    /// The blend of sample i: the drive smoother's next value weighted by the gain reduction.
    float nextMix(const float* gainTrace, int i) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp
