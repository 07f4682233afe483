#pragma once

namespace tarvesh::dsp
{
/// What an object keeps of its own state from block to block for speed, with whether it still
/// holds (matches that state; whoever writes the state otherwise sets held to false). A copy or
/// an assignment holds nothing, since the record would describe the other object's state, and
/// its contents are not copied.
template <typename Record>
struct KeptRecord
{
    Record record;
    bool held = false;

    KeptRecord() noexcept = default;
    KeptRecord(const KeptRecord&) noexcept {}
    KeptRecord& operator=(const KeptRecord&) noexcept
    {
        held = false;
        return *this;
    }
};
} // namespace tarvesh::dsp
