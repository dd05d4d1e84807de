#include "platform/linux/X11Connection.h"

#include <cstdlib>
#include <memory>
#include <string_view>

namespace zelvo::platform::x11 {
namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }  // NOLINT: XCB replies are malloc'ed
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t intern(xcb_connection_t* c, std::string_view name) {
  const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
  const Reply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(c, cookie, nullptr)};
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

struct Holder {
  Connection x;
  Holder() {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c) != 0) {
      xcb_disconnect(c);
      return;
    }
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && roots.rem > 0; ++i) xcb_screen_next(&roots);
    if (roots.rem == 0) {
      xcb_disconnect(c);
      return;
    }
    x.connection = c;
    x.root = roots.data->root;
    x.netActiveWindow = intern(c, "_NET_ACTIVE_WINDOW");
    x.netWmName = intern(c, "_NET_WM_NAME");
    x.netWmPid = intern(c, "_NET_WM_PID");
    x.utf8String = intern(c, "UTF8_STRING");
  }
  ~Holder() {
    if (x.connection != nullptr) xcb_disconnect(x.connection);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
};

}  // namespace

const Connection* connection() {
  static const Holder holder;  // opened once, on first use, by whichever thread comes first
  if (holder.x.connection == nullptr || xcb_connection_has_error(holder.x.connection) != 0) return nullptr;
  return &holder.x;
}

std::optional<std::vector<std::uint8_t>> property(const Connection& x, xcb_window_t window, xcb_atom_t name,
                                                  xcb_atom_t type) {
  // Window titles are short; 64 KiB of property is more than any of them holds.
  constexpr std::uint32_t kMaxLongs = 16384;
  const auto cookie = xcb_get_property(x.connection, 0, window, name, type, 0, kMaxLongs);
  xcb_generic_error_t* rawError = nullptr;
  const Reply<xcb_get_property_reply_t> reply{xcb_get_property_reply(x.connection, cookie, &rawError)};
  const Reply<xcb_generic_error_t> error{rawError};
  if (error || !reply) return std::nullopt;
  if (reply->type == XCB_ATOM_NONE) return std::vector<std::uint8_t>{};
  const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
  const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
  return std::vector<std::uint8_t>(data, data + length);
}

}  // namespace zelvo::platform::x11
