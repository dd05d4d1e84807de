#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/AppIdentity.h"
#include "core/DesktopEntry.h"
#include "platform/Platform.h"

// Launch at login on freedesktop desktops: an entry in the user's autostart
// folder ($XDG_CONFIG_HOME/autostart) that starts the program with no
// arguments. Switching it off removes the entry; an entry that the desktop
// marked Hidden or disabled counts as off.
namespace zelvo::platform {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> autostartEntryPath() {
  const auto config = configDirectory();  // …/com.zelvo.chat: its parent is the configuration home
  if (!config) return std::nullopt;
  return config->parent_path() / "autostart" / (std::string(kAppIdentifier) + ".desktop");
}

std::optional<std::string> ownExecutable() {
  std::array<char, 4096> buffer{};
  const auto length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::optional<bool> launchAtLoginEnabled() {
  const auto path = autostartEntryPath();
  if (!path) return std::nullopt;
  std::error_code error;
  if (!fs::exists(*path, error)) {
    if (error) return std::nullopt;
    return false;
  }
  if (!fs::is_regular_file(*path, error)) return std::nullopt;
  std::ifstream file(*path);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  return autostartEntryEnabled(text.str());
}

Result<bool> setLaunchAtLogin(bool enabled) {
  const auto path = autostartEntryPath();
  if (!path) return Failure{"no config directory"};
  std::error_code error;
  if (!enabled) {
    fs::remove(*path, error);
    if (error) return Failure{"Couldn't remove " + path->string() + ": " + error.message()};
    return true;
  }
  const auto executable = ownExecutable();
  if (!executable) return Failure{"Couldn't find the program's own executable"};
  fs::create_directories(path->parent_path(), error);
  if (error) return Failure{"Couldn't create " + path->parent_path().string() + ": " + error.message()};
  // Written beside the entry and renamed over it, so a desktop never reads half an entry.
  const fs::path partial = path->string() + ".partial";
  {
    std::ofstream out(partial, std::ios::trunc);
    out << autostartEntryText(kProductName, *executable);
    out.close();
    if (!out) return Failure{"Couldn't write " + partial.string() + ": " + std::generic_category().message(errno)};
  }
  fs::rename(partial, *path, error);
  if (error) {
    const std::string reason = error.message();
    fs::remove(partial, error);
    return Failure{"Couldn't write " + path->string() + ": " + reason};
  }
  return true;
}

}  // namespace zelvo::platform
