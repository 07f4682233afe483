#pragma once

#include <atomic>
#include <thread>

namespace tarvesh::dunmeresaucebuscomp
{
/// Which thread, if any, is inside a scope of one owner (one plug-in instance), so code further
/// down the same call can tell it runs inside that scope. Other threads cannot, and neither can
/// another instance's code on the same thread (a host may drive several instances from one
/// thread, even from inside one instance's call). One thread at a time per mark; a nested scope
/// on the same thread leaves the mark as it found it. No lock, no allocation.
class ThreadMark
{
public:
    /// Whether the calling thread is inside a scope of this mark.
    bool onThisThread() const noexcept { return thread.load() == std::this_thread::get_id(); }

    /// Marks the calling thread while it lives.
    class Scope
    {
    public:
        explicit Scope(ThreadMark& markToSet) noexcept
            : mark(markToSet), previous(markToSet.thread.exchange(std::this_thread::get_id()))
        {
        }
        ~Scope() { mark.thread.store(previous); }

        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ThreadMark& mark;
        std::thread::id previous;
    };

private:
    std::atomic<std::thread::id> thread{};
};
} // namespace tarvesh::dunmeresaucebuscomp
