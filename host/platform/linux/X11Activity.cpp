#include <unistd.h>
#include <xcb/screensaver.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/DesktopEntry.h"
#include "core/TextCodec.h"
#include "platform/Platform.h"
#include "platform/linux/DesktopApplications.h"
#include "platform/linux/X11Connection.h"

// The activity reading on X11: the window manager's active window (EWMH),
// its title, the process that owns it and that process's executable, and the
// idle time from the screen-saver extension.
namespace zelvo::platform {
namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }  // NOLINT: XCB replies are malloc'ed
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

IdleState queryIdle(const x11::Connection& x) {
  const auto cookie = xcb_screensaver_query_info(x.connection, x.root);
  xcb_generic_error_t* rawError = nullptr;
  const Reply<xcb_screensaver_query_info_reply_t> reply{
      xcb_screensaver_query_info_reply(x.connection, cookie, &rawError)};
  const Reply<xcb_generic_error_t> error{rawError};
  if (error || !reply) return {};
  const bool saverOn = reply->state == XCB_SCREENSAVER_STATE_ON || reply->state == XCB_SCREENSAVER_STATE_CYCLE;
  return {reply->ms_since_user_input / 1000U, saverOn};
}

std::uint64_t idleSeconds(const x11::Connection& x) { return queryIdle(x).idleSeconds; }

std::optional<std::uint32_t> cardinal(const x11::Connection& x, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
  const auto bytes = x11::property(x, window, name, type);
  if (!bytes || bytes->size() < 4) return std::nullopt;
  std::uint32_t value = 0;
  std::copy_n(bytes->begin(), 4, reinterpret_cast<std::uint8_t*>(&value));  // NOLINT: 32-bit property item
  return value;
}

// The title: _NET_WM_NAME (UTF-8), else WM_NAME (Latin-1). Empty when the
// window has none; nullopt when it cannot be read or is not valid text.
std::optional<std::string> title(const x11::Connection& x, xcb_window_t window) {
  const auto utf8 = x11::property(x, window, x.netWmName, x.utf8String);
  if (!utf8) return std::nullopt;
  if (!utf8->empty()) {
    std::string text(utf8->begin(), utf8->end());
    if (!isValidUtf8(text)) return std::nullopt;
    return text;
  }
  const auto latin1 = x11::property(x, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
  if (!latin1) return std::nullopt;
  std::u32string text(latin1->begin(), latin1->end());
  return encodeUtf8(text);
}

// The window's class (the second string of WM_CLASS), for matching desktop entries.
std::string windowClass(const x11::Connection& x, xcb_window_t window) {
  const auto bytes = x11::property(x, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  if (!bytes) return {};
  const std::string both(bytes->begin(), bytes->end());
  const auto split = both.find('\0');
  if (split == std::string::npos) return {};
  return both.substr(split + 1, both.find('\0', split + 1) - split - 1);
}

std::optional<std::string> executableOf(std::uint32_t pid) {
  std::array<char, 4096> buffer{};
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const auto length = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::nullopt;
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  // A program replaced while it runs is shown with this mark.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  if (!isValidUtf8(path)) return std::nullopt;
  return path;
}

}  // namespace

void prepareActivityReadings() { prepareApplicationNames(); }

IdleState idleState() {
  const x11::Connection* x = x11::connection();
  return x == nullptr ? IdleState{} : queryIdle(*x);
}

ActivityReading collectActivity() {
  const x11::Connection* x = x11::connection();
  if (x == nullptr) return {};
  ActivityReading nothing{std::nullopt, std::nullopt, idleSeconds(*x)};

  const auto active = cardinal(*x, x->root, x->netActiveWindow, XCB_ATOM_WINDOW);
  if (!active || *active == XCB_WINDOW_NONE) return nothing;
  const auto text = title(*x, *active);
  if (!text) return nothing;
  const auto pid = cardinal(*x, *active, x->netWmPid, XCB_ATOM_CARDINAL);
  if (!pid || *pid == 0) return nothing;
  const auto executable = executableOf(*pid);
  if (!executable) return nothing;

  const std::string className = windowClass(*x, *active);
  // Without an entry: the program's own name, or for a program run by an
  // interpreter the class it gives its window rather than "python3".
  const bool interpreted = isInterpreter(fileNameOf(*executable)) && !className.empty();
  const std::string name =
      desktopApplicationName(*executable, className).value_or(interpreted ? className : fileStemOf(*executable));
  return makeReading(name, cutToUtf16Units(*text, kMaxTitleUnits), nothing.idleSeconds);
}

std::optional<CursorPosition> cursorPosition() {
  const x11::Connection* x = x11::connection();
  if (x == nullptr) return std::nullopt;
  const auto cookie = xcb_query_pointer(x->connection, x->root);
  xcb_generic_error_t* rawError = nullptr;
  const Reply<xcb_query_pointer_reply_t> reply{xcb_query_pointer_reply(x->connection, cookie, &rawError)};
  const Reply<xcb_generic_error_t> error{rawError};
  if (error || !reply || reply->same_screen == 0) return std::nullopt;
  return CursorPosition{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)};
}

}  // namespace zelvo::platform
