#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/AppIdentity.h"
#include "core/DesktopEntry.h"
#include "core/TextCodec.h"
#include "platform/Platform.h"

namespace zelvo::platform {
namespace {

std::optional<std::filesystem::path> absoluteEnv(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read-only use of the environment
  if (value == nullptr || !std::filesystem::path(value).is_absolute()) return std::nullopt;
  return std::filesystem::path(value);
}

std::optional<std::filesystem::path> homeDirectory() { return absoluteEnv("HOME"); }

std::optional<std::filesystem::path> configHome() {
  if (auto xdg = absoluteEnv("XDG_CONFIG_HOME")) return xdg;
  if (auto home = homeDirectory()) return *home / ".config";
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> configDirectory() {
  if (auto base = configHome()) return *base / std::string(kAppIdentifier);
  return std::nullopt;
}

std::string_view operatingSystemName() { return "linux"; }

std::optional<std::string> hostName() {
  std::array<char, 256> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return std::nullopt;
  std::string text(name.data());
  if (text.empty() || !isValidUtf8(text)) return std::nullopt;
  return text;
}

Result<std::filesystem::path> downloadsDirectory() {
  const auto home = homeDirectory();
  if (!home) return Failure{"Couldn't find the Downloads folder: no home folder is set"};
  // The folder the user chose (xdg-user-dirs), else the usual one.
  std::filesystem::path folder = *home / "Downloads";
  if (const auto config = configHome()) {
    std::ifstream file(*config / "user-dirs.dirs");
    if (file) {
      std::stringstream text;
      text << file.rdbuf();
      if (auto chosen = downloadDirFromUserDirs(text.str(), home->string())) folder = *chosen;
    }
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Failure{"Couldn't create the Downloads folder " + folder.string() + ": " + error.message()};
  return folder;
}

}  // namespace zelvo::platform
