#pragma once

#include "plugin/clap/ClapPosixFdSupport.h"

#include <clap/ext/timer-support.h>
#include <clap/host.h>
#include <clap/id.h>

#include <functional>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::clap
{
/// JUCE's runtime and message loop for every plug-in instance of this module, shared through
/// one process-wide object: the first instance to join starts JUCE (on the host's main thread),
/// the last to leave shuts it down.
///
/// JUCE's messages, timers and X11 events run on the host's main thread whenever a host offers
/// a way to drive them: the descriptors of JUCE's Linux event loop are handed to one host's
/// posix-fd-support, which calls back when one is ready; a host with only timer-support pumps
/// the loop from a periodic timer. When no joined host offers either, a message thread of our
/// own runs the loop, and calls that must reach JUCE's message thread are passed to it.
/// Everything here runs on the host's main thread unless a function says otherwise.
class ClapMessageLoop
{
public:
    /// One instance's host and the loop services it offers; owned by the instance, registered
    /// with join and removed with leave.
    struct Member
    {
        const clap_host_t* host = nullptr;
        const ClapHostPosixFdSupport* fdSupport = nullptr;
        const clap_host_timer_support_t* timerSupport = nullptr;

        // While this member drives the loop: what it registered with its host.
        std::vector<int> registeredFds;
        clap_id timerId = CLAP_INVALID_ID;
    };

    /// How JUCE's loop is driven at the moment.
    enum class Mode
    {
        None,       ///< no instance has joined
        HostFds,    ///< the host watches JUCE's descriptors
        HostTimer,  ///< the host's timer pumps the loop
        OwnThread,  ///< our own message thread runs the loop
    };

    /// Adds an instance: starts JUCE when it is the first, then lets the best host drive the
    /// loop. The member's extension pointers must be valid until leave.
    static void join(Member& member);

    /// Removes an instance (after it has destroyed its JUCE objects); hands the loop to another
    /// host when this one drove it, and shuts JUCE down after the last.
    static void leave(Member& member);

    /// A descriptor of JUCE's event loop is ready: runs its callback.
    static void onFd(int fd);

    /// The host's timer fired for `member`: runs every pending JUCE message.
    static void onTimer(const Member& member, clap_id timerId);

    /// Runs `work` on JUCE's message thread and waits for it: at once when the calling thread
    /// is that thread (always so while a host drives the loop), else through our own message
    /// thread. Any non-audio thread.
    static void callOnMessageThread(const std::function<void()>& work);

    /// Whether the calling thread is the host's main thread (the one the first instance joined
    /// from). Any thread.
    static bool onHostMainThread() noexcept;

    /// The period of the pumping timer, in milliseconds.
    static constexpr unsigned kTimerPeriodMs = 10;
};
} // namespace tarvesh::dunmeresaucebuscomp::clap
