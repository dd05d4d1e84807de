#include "platform/linux/DesktopApplications.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/ActivityReading.h"
#include "core/DesktopEntry.h"

namespace zelvo::platform {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::vector<fs::path> applicationFolders() {
  std::vector<fs::path> folders;
  const char* dataHome = std::getenv("XDG_DATA_HOME");  // NOLINT(concurrency-mt-unsafe): read-only
  const char* home = std::getenv("HOME");               // NOLINT(concurrency-mt-unsafe): read-only
  if (dataHome != nullptr && *dataHome == '/') {
    folders.emplace_back(fs::path(dataHome) / "applications");
  } else if (home != nullptr && *home == '/') {
    folders.emplace_back(fs::path(home) / ".local/share/applications");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");  // NOLINT(concurrency-mt-unsafe): read-only
  std::stringstream dirs(dataDirs != nullptr && *dataDirs != '\0' ? dataDirs : "/usr/local/share:/usr/share");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && dir.front() == '/') folders.emplace_back(fs::path(dir) / "applications");
  }
  return folders;
}

// What an executable resolves to: its canonical path, or the path as given.
std::string resolved(const std::string& path) {
  std::error_code error;
  const fs::path canonical = fs::canonical(path, error);
  return error ? path : canonical.string();
}

// A program named without a folder, found the way a shell finds it.
std::optional<std::string> onSearchPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* pathList = std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe): read-only
  std::stringstream dirs(pathList != nullptr ? pathList : "/usr/local/bin:/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::error_code error;
    const fs::path candidate = fs::path(dir) / program;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  return std::nullopt;
}

class Index {
 public:
  Index() {
    for (const auto& folder : applicationFolders()) {
      std::error_code error;
      for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".desktop") add(it->path());
      }
    }
  }

  [[nodiscard]] std::optional<std::string> find(const std::string& executable, const std::string& windowClass) const {
    for (const auto* table : {&byExecutable_, &byWindowClass_}) {
      const std::string key = table == &byExecutable_ ? resolved(executable) : lower(windowClass);
      if (const auto it = table->find(key); !key.empty() && it != table->end()) return it->second;
    }
    if (const auto it = byProgramName_.find(std::string(fileNameOf(executable))); it != byProgramName_.end()) {
      return it->second;
    }
    return std::nullopt;
  }

 private:
  void add(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const DesktopEntry entry = parseDesktopEntry(text.str());
    if (entry.hidden || !entry.name || entry.name->empty() || (entry.type && *entry.type != "Application")) return;
    const std::string& name = *entry.name;
    // The first folder in search order wins, as for the desktop itself.
    for (const auto& program : {entry.exec, entry.tryExec}) {
      if (!program) continue;
      const auto arguments = splitExec(*program);
      if (arguments.empty()) continue;
      byProgramName_.emplace(std::string(fileNameOf(arguments.front())), name);
      if (const auto found = onSearchPath(arguments.front())) byExecutable_.emplace(resolved(*found), name);
    }
    if (entry.startupWmClass) byWindowClass_.emplace(lower(*entry.startupWmClass), name);
    byWindowClass_.emplace(lower(file.stem().string()), name);  // the desktop-file id
  }

  std::map<std::string, std::string> byExecutable_;
  std::map<std::string, std::string> byWindowClass_;
  std::map<std::string, std::string> byProgramName_;
};

}  // namespace

std::optional<std::string> desktopApplicationName(const std::string& executable, const std::string& windowClass) {
  // Readings are taken on one thread (the event loop), so the cache needs no lock.
  static std::optional<Index> index;
  static std::chrono::steady_clock::time_point readAt;
  const auto now = std::chrono::steady_clock::now();
  if (!index || now - readAt > std::chrono::minutes(10)) {
    index.emplace();
    readAt = now;
  }
  return index->find(executable, windowClass);
}

}  // namespace zelvo::platform
