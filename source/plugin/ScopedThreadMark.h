#pragma once

namespace tarvesh::dunmeresaucebuscomp
{
/// Marks the calling thread while it lives, so code further down the same call can tell it runs
/// inside that scope (and other threads cannot). `Tag` names what the mark means: each kind
/// counts on its own. Scopes nest. No lock, no allocation beyond the thread's own storage.
template <typename Tag>
class ScopedThreadMark
{
public:
    ScopedThreadMark() noexcept { ++depth; }
    ~ScopedThreadMark() { --depth; }

    ScopedThreadMark(const ScopedThreadMark&) = delete;
    ScopedThreadMark& operator=(const ScopedThreadMark&) = delete;

    /// Whether a mark of this kind lives on the calling thread.
    static bool onThisThread() noexcept { return depth > 0; }

private:
    static inline thread_local int depth = 0;
};
} // namespace tarvesh::dunmeresaucebuscomp
