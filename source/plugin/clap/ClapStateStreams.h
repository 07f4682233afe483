#pragma once

#include <clap/stream.h>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// The host's state streams may move fewer bytes per call than asked; these helpers loop until
// the whole chunk has passed or the stream reports an error.
namespace tarvesh::dunmeresaucebuscomp::clap
{
/// The most bytes a state chunk may hold; a longer stream is refused rather than buffered.
inline constexpr std::size_t kMaxStateChunkBytes = 16u * 1024u * 1024u;

/// Writes every byte of `bytes`; false when the stream reports an error or stops taking
/// bytes (a call that writes nothing). Main thread.
bool writeWholeChunk(const clap_ostream_t& stream, std::span<const std::byte> bytes);

/// Reads until the end of the stream; nothing when the stream reports an error, claims more
/// bytes than asked, or holds more than kMaxStateChunkBytes. Main thread.
std::optional<std::vector<std::byte>> readWholeChunk(const clap_istream_t& stream);
} // namespace tarvesh::dunmeresaucebuscomp::clap
