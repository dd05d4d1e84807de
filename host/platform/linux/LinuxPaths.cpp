#include <cstdlib>

#include "core/AppIdentity.h"
#include "platform/Platform.h"

namespace zelvo::platform {

std::optional<std::filesystem::path> configDirectory() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  return base / std::string(kAppIdentifier);
}

std::string_view operatingSystemName() { return "linux"; }

}  // namespace zelvo::platform
