#pragma once

namespace tarvesh::ui_pro::controls
{

/// Calls an owner's callback member (when set) through a copy: the owner may delete the calling
/// component, and with it the member, while the call runs. Message thread.
template <typename Callback, typename... Args>
void callOwner(const Callback& callback, Args... args)
{
    if (const auto copy = callback)
        copy(args...);
}

} // namespace tarvesh::ui_pro::controls
