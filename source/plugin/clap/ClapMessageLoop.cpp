#include "plugin/clap/ClapMessageLoop.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <poll.h>
#include <thread>

namespace juce
{
// JUCE's Linux loop step (juce_linux_Messaging.cpp): runs the callbacks of every ready
// descriptor; with true it returns false at once when none is ready. One thread at a time.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
using Member = ClapMessageLoop::Member;
using Mode = ClapMessageLoop::Mode;

constexpr std::uint32_t kWatchedFdFlags = kPosixFdRead | kPosixFdError;

// At most this many loop steps per timer tick, so a flood of messages cannot hold the host's
// main thread for long; the rest waits for the next tick.
constexpr int kMaxStepsPerPump = 256;

// Runs JUCE's loop on a thread of its own while no host drives it. It waits on JUCE's
// descriptors without holding JUCE's run-loop lock, so other threads may register descriptors
// meanwhile; a descriptor added during a wait is served after the wait's short timeout.
class OwnMessageThread
{
public:
    OwnMessageThread()
    {
        thread = std::thread([this] { run(); });
        while (! started.load(std::memory_order_acquire))
            std::this_thread::yield();
    }

    ~OwnMessageThread()
    {
        stopRequested.store(true, std::memory_order_release);
        juce::MessageManager::callAsync([] {}); // wakes the wait at once
        thread.join();
    }

    OwnMessageThread(const OwnMessageThread&) = delete;
    OwnMessageThread& operator=(const OwnMessageThread&) = delete;

private:
    void run()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.store(true, std::memory_order_release);

        constexpr int kWaitTimeoutMs = 10;
        std::vector<pollfd> watched;
        while (! stopRequested.load(std::memory_order_acquire))
        {
            watched.clear();
            for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                watched.push_back({ fd, POLLIN, 0 });
            ::poll(watched.data(), static_cast<nfds_t>(watched.size()), kWaitTimeoutMs);
            for (int step = 0; step < kMaxStepsPerPump && juce::dispatchNextMessageOnSystemQueue(true); ++step)
            {
            }
        }
    }

    std::thread thread;
    std::atomic<bool> started{ false };
    std::atomic<bool> stopRequested{ false };
};

bool offersFds(const Member& member)
{
    const auto* fds = member.fdSupport;
    return fds != nullptr && fds->registerFd != nullptr && fds->unregisterFd != nullptr;
}

bool offersTimer(const Member& member)
{
    const auto* timer = member.timerSupport;
    return timer != nullptr && timer->register_timer != nullptr && timer->unregister_timer != nullptr;
}

// The host's main thread, as the first join found it; read from any thread.
std::atomic<std::thread::id> hostMainThread{};

// The shared state. Created by the first join and destroyed by the last leave, both on the
// host's main thread; every other access comes from that thread too.
class Runtime final : private juce::LinuxEventLoopInternal::Listener
{
public:
    Runtime()
    {
        hostMainThread.store(mainThread);
        juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
    }

    ~Runtime() override
    {
        detachDriver();
        useHostMainThread();
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
        juceRuntime.reset();
    }

    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    void add(Member& member)
    {
        members.push_back(&member);
        chooseDriver();
    }

    void remove(Member& member)
    {
        if (driver == &member)
            detachDriver();
        std::erase(members, &member);
        chooseDriver();
    }

    bool empty() const noexcept { return members.empty(); }

    void fdReady(int fd)
    {
        if (fdsChangedElsewhere.exchange(false, std::memory_order_acq_rel))
            syncFds();
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
    }

    void timerFired(const Member& member, clap_id timerId)
    {
        if (currentMode != Mode::HostTimer || driver != &member || member.timerId != timerId)
            return;
        for (int step = 0; step < kMaxStepsPerPump && juce::dispatchNextMessageOnSystemQueue(true); ++step)
        {
        }
    }

private:
    // JUCE added or removed a descriptor. The host may only be told on its main thread, which
    // is JUCE's message thread whenever the host watches the descriptors.
    void fdCallbacksChanged() override
    {
        if (currentMode != Mode::HostFds)
            return;
        if (std::this_thread::get_id() == mainThread)
            syncFds();
        else
            fdsChangedElsewhere.store(true, std::memory_order_release);
    }

    // Lets the first member that offers descriptor watching drive the loop, else the first
    // with a timer, else our own thread. A host that refuses a registration is not asked again.
    void chooseDriver()
    {
        if (driver != nullptr)
            return;
        for (;;)
        {
            const auto byFds = std::find_if(members.begin(), members.end(), [](auto* m) { return offersFds(*m); });
            const auto byTimer = std::find_if(members.begin(), members.end(), [](auto* m) { return offersTimer(*m); });
            if (byFds != members.end())
            {
                if (attachFds(**byFds))
                    return;
                (*byFds)->fdSupport = nullptr;
                continue;
            }
            if (byTimer != members.end())
            {
                if (attachTimer(**byTimer))
                    return;
                (*byTimer)->timerSupport = nullptr;
                continue;
            }
            if (! members.empty())
                useOwnThread();
            return;
        }
    }

    bool attachFds(Member& member)
    {
        useHostMainThread();
        driver = &member;
        currentMode = Mode::HostFds;
        if (syncFds())
            return true;
        detachDriver();
        return false;
    }

    bool attachTimer(Member& member)
    {
        useHostMainThread();
        clap_id id = CLAP_INVALID_ID;
        if (! member.timerSupport->register_timer(member.host, ClapMessageLoop::kTimerPeriodMs, &id))
            return false;
        member.timerId = id;
        driver = &member;
        currentMode = Mode::HostTimer;
        return true;
    }

    // Brings the driver's registrations in line with JUCE's descriptors; false when the host
    // refused one.
    bool syncFds()
    {
        if (driver == nullptr || currentMode != Mode::HostFds)
            return true;
        Member& member = *driver;
        const std::vector<int> wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
        for (auto it = member.registeredFds.begin(); it != member.registeredFds.end();)
        {
            if (std::find(wanted.begin(), wanted.end(), *it) == wanted.end())
            {
                member.fdSupport->unregisterFd(member.host, *it);
                it = member.registeredFds.erase(it);
            }
            else
            {
                ++it;
            }
        }
        bool allAccepted = true;
        for (const int fd : wanted)
        {
            if (std::find(member.registeredFds.begin(), member.registeredFds.end(), fd) != member.registeredFds.end())
                continue;
            if (member.fdSupport->registerFd(member.host, fd, kWatchedFdFlags))
                member.registeredFds.push_back(fd);
            else
                allAccepted = false;
        }
        return allAccepted;
    }

    void detachDriver()
    {
        if (driver != nullptr)
        {
            Member& member = *driver;
            if (currentMode == Mode::HostFds)
                for (const int fd : member.registeredFds)
                    member.fdSupport->unregisterFd(member.host, fd);
            if (currentMode == Mode::HostTimer && member.timerId != CLAP_INVALID_ID)
                member.timerSupport->unregister_timer(member.host, member.timerId);
            member.registeredFds.clear();
            member.timerId = CLAP_INVALID_ID;
            driver = nullptr;
        }
        currentMode = ownThread != nullptr ? Mode::OwnThread : Mode::None;
    }

    void useOwnThread()
    {
        if (ownThread == nullptr)
            ownThread = std::make_unique<OwnMessageThread>();
        currentMode = Mode::OwnThread;
    }

    // Stops our own thread, if it runs, and makes the host's main thread JUCE's message thread.
    void useHostMainThread()
    {
        ownThread.reset();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    const std::thread::id mainThread = std::this_thread::get_id();
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;
    std::vector<Member*> members;
    Member* driver = nullptr;
    Mode currentMode = Mode::None;
    std::unique_ptr<OwnMessageThread> ownThread;
    std::atomic<bool> fdsChangedElsewhere{ false };
};

std::unique_ptr<Runtime>& runtime()
{
    static std::unique_ptr<Runtime> instance;
    return instance;
}
} // namespace

void ClapMessageLoop::join(Member& member)
{
    auto& shared = runtime();
    if (shared == nullptr)
        shared = std::make_unique<Runtime>();
    shared->add(member);
}

void ClapMessageLoop::leave(Member& member)
{
    auto& shared = runtime();
    if (shared == nullptr)
        return;
    shared->remove(member);
    if (shared->empty())
        shared.reset();
}

bool ClapMessageLoop::onHostMainThread() noexcept
{
    return hostMainThread.load() == std::this_thread::get_id();
}

void ClapMessageLoop::onFd(int fd)
{
    if (auto& shared = runtime())
        shared->fdReady(fd);
}

void ClapMessageLoop::onTimer(const Member& member, clap_id timerId)
{
    if (auto& shared = runtime())
        shared->timerFired(member, timerId);
}

void ClapMessageLoop::callOnMessageThread(const std::function<void()>& work)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        work();
        return;
    }
    messageManager->callFunctionOnMessageThread(
        [](void* context) -> void* {
            (*static_cast<const std::function<void()>*>(context))();
            return nullptr;
        },
        const_cast<std::function<void()>*>(&work));
}

} // namespace tarvesh::dunmeresaucebuscomp::clap
