#pragma once

// The plug-in's CLAP extensions as the C tables the host calls through; each entry forwards
// to the ClapPluginInstance behind the plug-in handle.
namespace tarvesh::dunmeresaucebuscomp::clap
{
/// The table of extension `id`, or null for an extension the plug-in does not offer. Any
/// thread.
const void* clapPluginExtension(const char* id) noexcept;
} // namespace tarvesh::dunmeresaucebuscomp::clap
