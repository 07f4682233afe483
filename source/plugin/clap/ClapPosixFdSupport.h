#pragma once

#include <clap/host.h>
#include <clap/plugin.h>

#include <cstdint>

// The stable CLAP 1.1 extension "clap.posix-fd-support", which the header set we build against
// does not carry: declared here with the same layout under our own names. Through it a host
// watches file descriptors for the plug-in and calls it back on its main thread when one is
// ready.
namespace tarvesh::dunmeresaucebuscomp::clap
{
inline constexpr char kPosixFdSupportExtensionId[] = "clap.posix-fd-support";

/// Bits of the conditions a file descriptor is watched for or reported with.
enum PosixFdFlags : std::uint32_t
{
    kPosixFdRead = 1u << 0,
    kPosixFdWrite = 1u << 1,
    kPosixFdError = 1u << 2,
};

/// The plug-in's side: the host reports a ready descriptor. [main-thread]
struct ClapPluginPosixFdSupport
{
    void(CLAP_ABI* onFd)(const clap_plugin_t* plugin, int fd, std::uint32_t flags);
};

/// The host's side: descriptors to watch. [main-thread]
struct ClapHostPosixFdSupport
{
    bool(CLAP_ABI* registerFd)(const clap_host_t* host, int fd, std::uint32_t flags);
    bool(CLAP_ABI* modifyFd)(const clap_host_t* host, int fd, std::uint32_t flags);
    bool(CLAP_ABI* unregisterFd)(const clap_host_t* host, int fd);
};
} // namespace tarvesh::dunmeresaucebuscomp::clap
