/*
 * Loops a host's CLAP state streams until a whole chunk has moved. writeWholeChunk pushes a byte
 * span through repeated write calls; readWholeChunk grows a vector in 64 KiB steps until the
 * stream reports its end, and refuses errors and chunks over kMaxStateChunkBytes.
 */
#include "plugin/clap/ClapStateStreams.h"

#include <algorithm>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp::clap
{
bool writeWholeChunk(const clap_ostream_t& stream, std::span<const std::byte> bytes)
{
    if (stream.write == nullptr)
        return false;
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const std::size_t asked = bytes.size() - done;
        const std::int64_t written = stream.write(&stream, bytes.data() + done, asked);
        // A return of zero counts as failure, so a stream that stops taking bytes cannot keep this
        // loop spinning.
        if (written <= 0 || static_cast<std::uint64_t>(written) > asked)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::optional<std::vector<std::byte>> readWholeChunk(const clap_istream_t& stream)
{
    if (stream.read == nullptr)
        return std::nullopt;
    constexpr std::size_t kReadStep = 64u * 1024u;
    std::vector<std::byte> bytes;
    for (;;)
    {
        const std::size_t done = bytes.size();
        // One byte beyond the limit is asked for, so an over-long stream is noticed.
        const std::size_t asked = std::min(kReadStep, kMaxStateChunkBytes + 1 - done);
        bytes.resize(done + asked);
        const std::int64_t read = stream.read(&stream, bytes.data() + done, asked);
        if (read < 0 || static_cast<std::uint64_t>(read) > asked)
            return std::nullopt;
        bytes.resize(done + static_cast<std::size_t>(read));
        // A read of zero marks the end of the stream, and the vector has already been trimmed to
        // the bytes that arrived.
        if (read == 0)
            return bytes;
        if (bytes.size() > kMaxStateChunkBytes)
            return std::nullopt;
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::clap
