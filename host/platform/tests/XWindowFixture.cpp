// A plain X client for end-to-end tests:
//   zelvo-x11-window TITLE X Y WIDTH HEIGHT
// maps a window with that title (_NET_WM_NAME and WM_NAME), its own process
// id (_NET_WM_PID) and class "zelvo-fixture", prints "mapped 0x…" once it is
// shown and "click X Y" for every button press it receives (window
// coordinates), and runs until it is killed.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
  auto* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);  // NOLINT: XCB replies are malloc'ed
  return atom;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s TITLE X Y WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  const std::string title = argv[1];
  const auto x = static_cast<std::int16_t>(std::atoi(argv[2]));
  const auto y = static_cast<std::int16_t>(std::atoi(argv[3]));
  const auto width = static_cast<std::uint16_t>(std::atoi(argv[4]));
  const auto height = static_cast<std::uint16_t>(std::atoi(argv[5]));

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {
      screen->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, x, y, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  const auto utf8 = intern(c, "UTF8_STRING");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_NAME"), utf8, 8,
                      static_cast<std::uint32_t>(title.size()), title.data());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(title.size()), title.data());
  const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  const char wmClass[] = "zelvo-fixture\0zelvo-fixture";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof(wmClass),
                      wmClass);
  // Ask the window manager to keep the requested position.
  const std::uint32_t sizeHints[18] = {1U | 4U, 0, 0, 0, 0};  // USPosition | PPosition
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                      sizeHints);
  xcb_map_window(c, window);
  xcb_flush(c);
  std::printf("mapped 0x%x\n", window);
  std::fflush(stdout);

  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    if ((event->response_type & 0x7FU) == XCB_BUTTON_PRESS) {
      const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);  // NOLINT: XCB event cast
      std::printf("click %d %d\n", press->event_x, press->event_y);
      std::fflush(stdout);
    }
    std::free(event);  // NOLINT: XCB events are malloc'ed
  }
  xcb_disconnect(c);
  return 0;
}
