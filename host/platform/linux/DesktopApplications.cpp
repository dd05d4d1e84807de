#include "platform/linux/DesktopApplications.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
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
    // The window's class names the application even when an interpreter runs
    // it; the executable only when it is the application's own.
    const std::string windowKey = lower(windowClass);
    const std::string programName(fileNameOf(executable));
    const bool ownProgram = !isInterpreter(programName);
    const std::pair<const std::map<std::string, std::string>*, std::string> lookups[] = {
        {&byStartupClass_, windowKey},
        {&byFileId_, windowKey},
        {&byExecutable_, ownProgram ? resolved(executable) : std::string()},
        {&byProgramName_, ownProgram ? programName : std::string()},
    };
    for (const auto& [table, key] : lookups) {
      if (key.empty()) continue;
      if (const auto it = table->find(key); it != table->end()) return it->second;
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
    // An entry that starts an interpreter ("python3 tool.py") is found by
    // its window class only: the interpreter runs many applications.
    for (const auto& program : {entry.exec, entry.tryExec}) {
      if (!program) continue;
      const auto launched = launchedProgram(splitExec(*program));
      if (!launched) continue;
      byProgramName_.emplace(std::string(fileNameOf(*launched)), name);
      if (const auto found = onSearchPath(*launched)) byExecutable_.emplace(resolved(*found), name);
    }
    if (entry.startupWmClass) byStartupClass_.emplace(lower(*entry.startupWmClass), name);
    byFileId_.emplace(lower(file.stem().string()), name);
  }

  std::map<std::string, std::string> byStartupClass_;
  std::map<std::string, std::string> byFileId_;
  std::map<std::string, std::string> byExecutable_;
  std::map<std::string, std::string> byProgramName_;
};

// The index is read from disk on a thread of its own: at start, and again in
// the background when it is ten minutes old while the old one keeps answering.
class IndexCache {
 public:
  void prepare() {
    const std::lock_guard lock(mutex_);
    startIfDue();
  }

  // Waits only when no index has been read yet (a reading right after start).
  std::shared_ptr<const Index> current() {
    std::unique_lock lock(mutex_);
    startIfDue();
    built_.wait(lock, [this] { return index_ != nullptr; });
    return index_;
  }

 private:
  // Called with the lock held.
  void startIfDue() {
    const bool stale = index_ == nullptr || std::chrono::steady_clock::now() - builtAt_ > std::chrono::minutes(10);
    if (building_ || !stale) return;
    building_ = true;
    if (worker_.joinable()) worker_.join();  // the previous build has finished
    worker_ = std::jthread([this] {
      auto fresh = std::make_shared<const Index>();
      const std::lock_guard lock(mutex_);
      index_ = std::move(fresh);
      builtAt_ = std::chrono::steady_clock::now();
      building_ = false;
      built_.notify_all();
    });
  }

  std::mutex mutex_;
  std::condition_variable built_;
  std::shared_ptr<const Index> index_;
  std::chrono::steady_clock::time_point builtAt_;
  bool building_ = false;
  std::jthread worker_;  // last: joined before the rest goes
};

IndexCache& indexCache() {
  static IndexCache cache;
  return cache;
}

}  // namespace

void prepareApplicationNames() { indexCache().prepare(); }

std::optional<std::string> desktopApplicationName(const std::string& executable, const std::string& windowClass) {
  return indexCache().current()->find(executable, windowClass);
}

}  // namespace zelvo::platform
