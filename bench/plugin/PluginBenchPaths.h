#pragma once

#include "support/BenchLoads.h"

#include <memory>

namespace tarvesh::dunmeresaucebuscomp::bench
{
/// The road a block takes into the engine.
enum class Path : int
{
    Core = 0,      ///< VrelPluginCore alone: the per-block snapshot, then process
    Processor = 1, ///< PluginProcessor::processBlock, as JUCE's VST3 wrapper calls it
    Clap = 2,      ///< the process call of the built KestovaBusComp.clap, through our CLAP wrapper
};

/// The path's name as benchmark names carry it.
const char* pathName(Path path) noexcept;

/// One stereo engine behind one path, prepared at 48 kHz for one block length, with the
/// scenario's parameters set as a host sets them (a state chunk for the formats; the
/// processor's own snapshot of that chunk for the core).
class BenchPath
{
public:
    virtual ~BenchPath() = default;

    /// Processes one block: reads both input channels, writes both output channels.
    virtual void process(const float* const* input, float* const* output, int frames) noexcept = 0;

    /// The published gain reduction (dB) of band 0..2, lane A, where this path can read it.
    virtual bool bandGainReductionDb(int band, float& db) const noexcept = 0;
};

/// A prepared path for the scenario and the block length.
std::unique_ptr<BenchPath> makeBenchPath(Path path, const Scenario& scenario, int blockSize);
} // namespace tarvesh::dunmeresaucebuscomp::bench
