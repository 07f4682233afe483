#include "ui_pro/plugin/X11WindowViewability.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tarvesh::ui_pro::plugin
{
namespace
{
struct ConnectionCloser
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

/// One connection for the life of the module, opened on first use; null without an X server.
xcb_connection_t* connection()
{
    static const std::unique_ptr<xcb_connection_t, ConnectionCloser> opened = []
    {
        std::unique_ptr<xcb_connection_t, ConnectionCloser> made(xcb_connect(nullptr, nullptr));
        if (made != nullptr && xcb_connection_has_error(made.get()) != 0)
            made.reset();
        return made;
    }();
    return opened.get();
}
} // namespace

std::optional<bool> askX11WindowViewable(unsigned long window)
{
    auto* server = connection();
    if (server == nullptr || window == 0)
        return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    auto* attributes = xcb_get_window_attributes_reply(
        server, xcb_get_window_attributes(server, static_cast<xcb_window_t>(window)), &error);
    std::free(error);
    if (attributes == nullptr)
        return std::nullopt;
    const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}
} // namespace tarvesh::ui_pro::plugin
