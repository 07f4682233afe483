#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace tarvesh::dunmeresaucebuscomp::bench
{
/// An audio thread as a host runs one while playing: stereo blocks of the benchmark's pink noise, at a chosen
/// level, through a prepared processor, one block every block length of real time. Measures its own CPU time.
/// Starts in the constructor and stops in stop() or the destructor.
class RealTimeAudioFeeder
{
public:
    /// The processor must be prepared at the programme's rate with at least `blockSamples`.
    RealTimeAudioFeeder(juce::AudioProcessor& processor, int blockSamples, float gainDb);
    ~RealTimeAudioFeeder();

    RealTimeAudioFeeder(const RealTimeAudioFeeder&) = delete;
    RealTimeAudioFeeder& operator=(const RealTimeAudioFeeder&) = delete;

    /// Ends the thread after its current block.
    void stop();

    /// CPU time the thread has used so far, in seconds. Any thread.
    double cpuSeconds() const noexcept { return static_cast<double>(cpuNanoseconds.load()) * 1.0e-9; }
    /// Blocks processed so far. Any thread.
    std::int64_t blocks() const noexcept { return blockCount.load(); }

private:
    void run();

    juce::AudioProcessor& processor;
    int blockSamples;
    float gain;
    std::atomic<bool> running{ true };
    std::atomic<std::int64_t> cpuNanoseconds{ 0 };
    std::atomic<std::int64_t> blockCount{ 0 };
    std::thread thread;
};
} // namespace tarvesh::dunmeresaucebuscomp::bench
