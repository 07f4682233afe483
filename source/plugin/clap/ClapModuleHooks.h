#pragma once

#include <clap/plugin.h>

#include <cstddef>
#include <span>

// What a CLAP module built from this wrapper must define besides createPluginFilter: the
// descriptor of its one plug-in and the test that a state chunk would be accepted.
namespace tarvesh::dunmeresaucebuscomp::clap
{
/// The descriptor of the module's plug-in; lives as long as the module. Any thread.
const clap_plugin_descriptor_t& moduleDescriptor() noexcept;

/// True when the processor would take `chunk` as its whole state, so a load can refuse a
/// chunk before anything changes. Main thread.
bool isLoadableStateChunk(std::span<const std::byte> chunk);
} // namespace tarvesh::dunmeresaucebuscomp::clap
