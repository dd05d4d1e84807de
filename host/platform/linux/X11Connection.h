#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::platform::x11 {

// The host's own connection to the X server for its queries, apart from the
// toolkit's. XCB connections may be used from several threads, and each
// request's error comes back with its reply instead of through a global
// handler. Null when there is no display.
struct Connection {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  xcb_atom_t netActiveWindow = 0;
  xcb_atom_t netWmName = 0;
  xcb_atom_t netWmPid = 0;
  xcb_atom_t utf8String = 0;
};

const Connection* connection();

// A window property's raw bytes; nullopt when the request failed (for
// example because the window is gone), an empty vector when it is not set.
std::optional<std::vector<std::uint8_t>> property(const Connection& x, xcb_window_t window, xcb_atom_t name,
                                                  xcb_atom_t type);

}  // namespace zelvo::platform::x11
