#include <xcb/xcb.h>

#include <cstring>

#include "core/StartupId.h"
#include "platform/Platform.h"
#include "platform/linux/X11Connection.h"

// Activation with the startup-notification id another program (the
// notification service) handed over with a click: the id goes onto the
// window as _NET_STARTUP_ID and the activation request carries the click's
// time, so the window manager's focus-stealing rules let the window take the
// focus the click asked for.
namespace zelvo::platform {
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t found = reply->atom;
  std::free(reply);  // NOLINT: xcb allocates replies with malloc
  return found;
}

}  // namespace

void activateWithStartupId(std::uintptr_t nativeWindow, const std::string& id) {
  const x11::Connection* x = x11::connection();
  if (x == nullptr || nativeWindow == 0 || id.empty()) return;
  const auto window = static_cast<xcb_window_t>(nativeWindow);
  xcb_change_property(x->connection, XCB_PROP_MODE_REPLACE, window, atom(x->connection, "_NET_STARTUP_ID"),
                      x->utf8String, 8, static_cast<std::uint32_t>(id.size()), id.data());
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = x->netActiveWindow;
  message.data.data32[0] = 1;  // source: an application
  message.data.data32[1] = startupIdTime(id).value_or(XCB_CURRENT_TIME);
  xcb_send_event(x->connection, 0, x->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));  // NOLINT: xcb takes the event as bytes
  xcb_flush(x->connection);
}

}  // namespace zelvo::platform
