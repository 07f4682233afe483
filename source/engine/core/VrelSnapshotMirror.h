#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

namespace tarvesh::dunmeresaucebuscomp
{
/// A copy of a plain value that one writer keeps current and any thread may read whole, without
/// locks: the value is stored as 32-bit atomic words under a sequence counter that is odd while
/// the writer stores them; a reader copies the words and keeps the copy only when the counter
/// was even and unchanged around its reads, else it tries again.
///
/// Threads: publish by one writer at a time (the thread that owns the engine: the audio thread,
/// or the thread that prepares or resets it while no block runs); read on any thread, which may
/// wait (yielding) while the writer stores. Never read on the audio thread.
template <class T>
class VrelSnapshotMirror
{
public:
    static_assert(std::is_trivially_copyable_v<T>, "values are copied as words");
    static_assert(sizeof(T) % sizeof(std::uint32_t) == 0, "values are whole 32-bit words");
    static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

    static constexpr std::size_t kWords = sizeof(T) / sizeof(std::uint32_t);
    using Words = std::array<std::uint32_t, kWords>;

    /// Starts holding initial.
    explicit VrelSnapshotMirror(const T& initial = T{}) noexcept { publish(initial); }

    VrelSnapshotMirror(const VrelSnapshotMirror&) = delete;
    VrelSnapshotMirror& operator=(const VrelSnapshotMirror&) = delete;

    /// Stores a copy of value. Writer thread.
    void publish(const T& value) noexcept
    {
        Words next{};
        std::memcpy(next.data(), &value, sizeof(T));
        const std::uint64_t c = sequence.load(std::memory_order_relaxed);
        sequence.store(c + 1, std::memory_order_relaxed);
        // Each word is stored with release: a reader that loads it (acquire) then also sees the
        // odd counter, so its closing counter check cannot pass on a mixed copy.
        for (std::size_t i = 0; i < kWords; ++i)
            words[i].store(next[i], std::memory_order_release);
        sequence.store(c + 2, std::memory_order_release);
    }

    /// The value last published, whole. Any thread but the audio thread.
    T read() const noexcept
    {
        for (;;)
        {
            const std::uint64_t before = sequence.load(std::memory_order_acquire);
            if ((before & 1u) == 0)
            {
                Words copy{};
                for (std::size_t i = 0; i < kWords; ++i)
                    copy[i] = words[i].load(std::memory_order_acquire);
                // The acquire loads above keep this load after them.
                if (sequence.load(std::memory_order_relaxed) == before)
                {
                    T value;
                    std::memcpy(static_cast<void*>(&value), copy.data(), sizeof(T));
                    return value;
                }
            }
            std::this_thread::yield();
        }
    }

private:
    alignas(64) std::atomic<std::uint64_t> sequence{ 0 };
    std::array<std::atomic<std::uint32_t>, kWords> words{};
};
} // namespace tarvesh::dunmeresaucebuscomp
