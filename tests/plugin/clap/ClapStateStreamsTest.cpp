/*
 * Checks readWholeChunk and writeWholeChunk against scripted CLAP streams that move a set number
 * of bytes per call and can fail after a set count of calls. ScriptedStream holds the bytes, a
 * read position and a call counter. writer and reader wrap one in a clap_ostream_t or
 * clap_istream_t whose ctx points back at it, so the ScriptedStream must outlive the wrapper. The
 * tests expect a chunk to pass unchanged at any bytes-per-call size, an empty stream to read as an
 * empty chunk, and errors, stalls, over-claiming streams and endless streams to fail.
 */
#include "plugin/clap/ClapStateStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
// Builds n bytes of a repeating, non-constant pattern, so a dropped, duplicated or reordered byte
// makes the compared vectors differ.
std::vector<std::byte> bytesOf(std::size_t n)
{
    std::vector<std::byte> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::byte>((i * 37 + 11) & 0xff);
    return bytes;
}

// A stream that moves at most `perCall` bytes a call and, after `failAfter` calls, fails with
// `failure` (-1: an error; 0: stops moving bytes).
struct ScriptedStream
{
    ScriptedStream(std::uint64_t bytesPerCall, std::vector<std::byte> content = {}, int failingAfter = -1,
                   std::int64_t failingWith = -1)
        : data(std::move(content))
        , perCall(bytesPerCall)
        , failAfter(failingAfter)
        , failure(failingWith)
    {
    }

    std::vector<std::byte> data;
    std::size_t position = 0;
    std::uint64_t perCall = 1;
    int failAfter = -1;
    std::int64_t failure = -1;
    int calls = 0;

    // Decides how many bytes one call moves: at most perCall, or `failure` once failAfter calls
    // have passed. calls is only counted while a failure is scripted, because the &&
    // short-circuits. With failAfter 3, calls 0 to 2 move bytes and the fourth call returns
    // failure.
    std::int64_t step(std::uint64_t asked)
    {
        if (failAfter >= 0 && calls++ >= failAfter)
            return failure;
        return static_cast<std::int64_t>(std::min(asked, perCall));
    }
};

clap_ostream_t writer(ScriptedStream& s)
{
    // Appends only what step allows, so a partial write leaves the rest for the caller to send
    // again.
    return { &s, [](const clap_ostream_t* stream, const void* buffer, std::uint64_t size) -> std::int64_t {
                auto& self = *static_cast<ScriptedStream*>(stream->ctx);
                const std::int64_t n = self.step(size);
                if (n > 0)
                {
                    const auto* bytes = static_cast<const std::byte*>(buffer);
                    self.data.insert(self.data.end(), bytes, bytes + n);
                }
                return n;
            } };
}

clap_istream_t reader(ScriptedStream& s)
{
    return { &s, [](const clap_istream_t* stream, void* buffer, std::uint64_t size) -> std::int64_t {
                auto& self = *static_cast<ScriptedStream*>(stream->ctx);
                std::int64_t n = self.step(size);
                if (n > 0)
                {
                    // Clamps to what is left, so at the end of data the call returns 0, which the
                    // empty-stream test expects readWholeChunk to take as end of stream.
                    n = std::min<std::int64_t>(n, static_cast<std::int64_t>(self.data.size() - self.position));
                    std::memcpy(buffer, self.data.data() + self.position, static_cast<std::size_t>(n));
                    self.position += static_cast<std::size_t>(n);
                }
                return n;
            } };
}

TEST(ClapStateStreams, WholeChunkPassesWhateverTheBytesPerCall)
{
    const auto chunk = bytesOf(70000);
    // 1 and 7 force thousands of partial calls, and 1 << 30 lets a single call take the whole
    // 70000-byte chunk.
    for (const std::uint64_t perCall : { 1ull, 7ull, 4096ull, 1ull << 30 })
    {
        SCOPED_TRACE(perCall);
        ScriptedStream sink(perCall);
        ASSERT_TRUE(writeWholeChunk(writer(sink), chunk));
        EXPECT_EQ(sink.data, chunk);

        ScriptedStream source(perCall, chunk);
        const auto read = readWholeChunk(reader(source));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, chunk);
    }
}

TEST(ClapStateStreams, EmptyStreamReadsAsEmptyChunk)
{
    ScriptedStream source(1);
    const auto read = readWholeChunk(reader(source));
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->empty());
}

TEST(ClapStateStreams, ErrorsAndStallsFail)
{
    const auto chunk = bytesOf(100);
    struct Case
    {
        const char* name;
        int failAfter;
        std::int64_t failure;
    };
    // With 10 bytes per call and failAfter 3, 30 of the 100 bytes pass before the failure, so the
    // midway cases fail partway through the chunk.
    for (const Case c : { Case{ "error at once", 0, -1 }, Case{ "error midway", 3, -1 }, Case{ "stall midway", 3, 0 } })
    {
        SCOPED_TRACE(c.name);
        ScriptedStream sink(10, {}, c.failAfter, c.failure);
        EXPECT_FALSE(writeWholeChunk(writer(sink), chunk));
    }
    // A stall (0) is tried only on the writer, since 0 from a reader marks the end of data.
    for (const Case c : { Case{ "error at once", 0, -1 }, Case{ "error midway", 3, -1 } })
    {
        SCOPED_TRACE(c.name);
        ScriptedStream source(10, chunk, c.failAfter, c.failure);
        EXPECT_FALSE(readWholeChunk(reader(source)).has_value());
    }
}

TEST(ClapStateStreams, StreamClaimingMoreThanAskedFails)
{
    ScriptedStream sink(1000);
    clap_ostream_t liar = writer(sink);
    // Claims one byte more than asked and ignores ctx, so the sink itself never changes.
    liar.write = [](const clap_ostream_t*, const void*, std::uint64_t size) { return static_cast<std::int64_t>(size + 1); };
    EXPECT_FALSE(writeWholeChunk(liar, bytesOf(10)));

    clap_istream_t liarIn = reader(sink);
    liarIn.read = [](const clap_istream_t*, void*, std::uint64_t size) { return static_cast<std::int64_t>(size + 1); };
    EXPECT_FALSE(readWholeChunk(liarIn).has_value());
}

TEST(ClapStateStreams, OverlongStreamIsRefused)
{
    // A stream that never ends: every read fills the buffer.
    ScriptedStream endless(1);
    // Every call claims the whole buffer, so the stream never ends; the test expects
    // readWholeChunk to give up with no value.
    clap_istream_t stream{ &endless, [](const clap_istream_t*, void* buffer, std::uint64_t size) -> std::int64_t {
                              std::memset(buffer, 'x', static_cast<std::size_t>(size));
                              return static_cast<std::int64_t>(size);
                          } };
    EXPECT_FALSE(readWholeChunk(stream).has_value());
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::clap
