#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp::clap
{
/// One parameter change made inside the plug-in (an editor gesture, a deferred hand-off), on
/// its way to the host. Plain value.
struct ClapParameterChange
{
    enum class Kind : std::int32_t
    {
        GestureBegin = 0,
        Value = 1,
        GestureEnd = 2,
    };

    Kind kind = Kind::Value;
    std::uint32_t parameterIndex = 0;
    double plainValue = 0.0; ///< the new plain value (Value only)
};

/// Bounded lock-free queue of parameter changes in the order they were made: any thread may
/// push (the editor, the processor's timer, the audio thread), one thread at a time pops (the
/// one that runs the host's process or flush call). Neither side allocates, locks or waits.
/// Each cell carries a sequence number that says whether it is free for the producer at that
/// position or filled for the consumer, so a producer claims a cell with one compare-exchange.
template <std::size_t Capacity>
class ClapParameterChangeQueue
{
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    ClapParameterChangeQueue() noexcept
    {
        for (std::size_t i = 0; i < Capacity; ++i)
            cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    ClapParameterChangeQueue(const ClapParameterChangeQueue&) = delete;
    ClapParameterChangeQueue& operator=(const ClapParameterChangeQueue&) = delete;

    /// Appends a change; false when the queue is full (the change is dropped). Any thread.
    bool push(const ClapParameterChange& change) noexcept
    {
        std::size_t position = writePosition.load(std::memory_order_relaxed);
        Cell* cell = nullptr;
        for (;;)
        {
            cell = &cells[position & kMask];
            const std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
            const auto lag = static_cast<std::ptrdiff_t>(sequence - position);
            if (lag == 0)
            {
                if (writePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                    break;
            }
            else if (lag < 0)
            {
                return false;
            }
            else
            {
                position = writePosition.load(std::memory_order_relaxed);
            }
        }
        cell->change = change;
        cell->sequence.store(position + 1, std::memory_order_release);
        return true;
    }

    /// Takes the oldest change into `change`; false when the queue is empty. One consumer.
    bool pop(ClapParameterChange& change) noexcept
    {
        const std::size_t position = readPosition.load(std::memory_order_relaxed);
        Cell& cell = cells[position & kMask];
        if (cell.sequence.load(std::memory_order_acquire) != position + 1)
            return false;
        change = cell.change;
        cell.sequence.store(position + Capacity, std::memory_order_release);
        readPosition.store(position + 1, std::memory_order_relaxed);
        return true;
    }

private:
    static constexpr std::size_t kMask = Capacity - 1;

    struct Cell
    {
        std::atomic<std::size_t> sequence{ 0 };
        ClapParameterChange change;
    };

    std::array<Cell, Capacity> cells;
    alignas(64) std::atomic<std::size_t> writePosition{ 0 };
    alignas(64) std::atomic<std::size_t> readPosition{ 0 };
};
} // namespace tarvesh::dunmeresaucebuscomp::clap
