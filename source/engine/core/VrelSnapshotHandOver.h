#pragma once

#include <array>
#include <atomic>
#include <thread>
#include <type_traits>

namespace tarvesh::dunmeresaucebuscomp
{
/// Hands the newest of a series of plain values from any number of producer threads to one
/// consumer (the audio thread) without locks or allocation. Each value travels whole in a slot of
/// a fixed pool: a producer claims a free slot with an atomic exchange, fills it and swaps its
/// index into "latest"; the consumer swaps "latest" out and owns that slot until it has copied
/// it. A value that is replaced before the consumer takes it is dropped (newest wins).
///
/// Threads: handOver on any thread but the consumer's; take and discard on the consumer's thread
/// (one consumer at a time). take and discard never wait. handOver waits (yielding) only while
/// every slot is in use by other producers, which cannot happen with fewer than Slots - 2 of them.
template <class T, int Slots = 8>
class VrelSnapshotHandOver
{
public:
    static_assert(std::is_trivially_copyable_v<T>, "values are copied whole between threads");
    static_assert(Slots >= 3, "one slot waits, one is read, at least one is written");
    static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

    static constexpr int kNone = -1;

    /// Publishes a copy of value; it replaces any value still waiting. Producer threads.
    void handOver(const T& value) noexcept
    {
        const int slot = claimSlot();
        slots[static_cast<std::size_t>(slot)].value = value;
        // Release: the copy above is complete for whoever swaps this index out.
        const int replaced = latest.exchange(slot, std::memory_order_acq_rel);
        if (replaced != kNone)
            release(replaced);
    }

    /// Copies the newest waiting value into out and returns true; false (out untouched) when
    /// nothing waits. Consumer thread.
    bool take(T& out) noexcept
    {
        const int slot = latest.exchange(kNone, std::memory_order_acq_rel);
        if (slot == kNone)
            return false;
        out = slots[static_cast<std::size_t>(slot)].value;
        release(slot);
        return true;
    }

    /// Drops the waiting value, if any. Consumer thread.
    void discard() noexcept
    {
        const int slot = latest.exchange(kNone, std::memory_order_acq_rel);
        if (slot != kNone)
            release(slot);
    }

    /// True when a value waits (a hint: another thread may change it at once). Any thread.
    bool hasPending() const noexcept { return latest.load(std::memory_order_acquire) != kNone; }

private:
    struct alignas(64) Slot
    {
        std::atomic<bool> busy{ false };
        T value{};
    };

    int claimSlot() noexcept
    {
        for (;;)
        {
            for (int i = 0; i < Slots; ++i)
            {
                std::atomic<bool>& busy = slots[static_cast<std::size_t>(i)].busy;
                // Acquire: the previous owner's reads of the slot are over before we write it.
                if (!busy.load(std::memory_order_relaxed) && !busy.exchange(true, std::memory_order_acquire))
                    return i;
            }
            std::this_thread::yield();
        }
    }

    void release(int slot) noexcept
    {
        slots[static_cast<std::size_t>(slot)].busy.store(false, std::memory_order_release);
    }

    std::array<Slot, Slots> slots{};
    alignas(64) std::atomic<int> latest{ kNone };
};
} // namespace tarvesh::dunmeresaucebuscomp
