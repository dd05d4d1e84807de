#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/Platform.h"
#include "platform/linux/X11Connection.h"

namespace zelvo::platform {
namespace {

std::uint16_t clamp16(std::uint32_t value) {
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(value, std::numeric_limits<std::uint16_t>::max()));
}
std::int16_t clamp16(std::int32_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                            std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

bool supportsInputRegions() {
  const x11::Connection* x = x11::connection();
  if (x == nullptr) return false;
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(x->connection, &xcb_shape_id);
  return shape != nullptr && shape->present != 0;
}

bool setInputRegion(std::uintptr_t nativeWindow, const std::vector<RegionRect>& rects) {
  const x11::Connection* x = x11::connection();
  if (x == nullptr || nativeWindow == 0 || !supportsInputRegions()) return false;
  std::vector<xcb_rectangle_t> xrects;
  xrects.reserve(rects.size());
  for (const auto& r : rects) xrects.push_back({clamp16(r.x), clamp16(r.y), clamp16(r.width), clamp16(r.height)});
  // The input kind only: what the window draws stays whole, and the keyboard
  // focus is left alone — the server just routes the pointer elsewhere.
  const auto cookie = xcb_shape_rectangles_checked(x->connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                                   XCB_CLIP_ORDERING_UNSORTED, static_cast<xcb_window_t>(nativeWindow),
                                                   0, 0, static_cast<std::uint32_t>(xrects.size()), xrects.data());
  std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error{xcb_request_check(x->connection, cookie),
                                                                   &std::free};
  return error == nullptr;
}

}  // namespace zelvo::platform

namespace zelvo::platform {

std::optional<std::uintptr_t> windowTakenIn(std::string_view eventType, const void* message) {
  if (eventType != "xcb_generic_event_t" || message == nullptr) return std::nullopt;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  switch (event->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY:
      return reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;  // NOLINT: XCB's event layout
    case XCB_MAP_NOTIFY:
      return reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;  // NOLINT: XCB's event layout
    default:
      return std::nullopt;
  }
}

}  // namespace zelvo::platform
