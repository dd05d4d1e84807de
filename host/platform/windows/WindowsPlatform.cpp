#include <shlobj.h>
#include <windows.h>

#include <memory>

#include "core/AppIdentity.h"
#include "platform/Platform.h"

namespace zelvo::platform {
namespace {

struct CoTaskMemFreer {
  void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};

}  // namespace

std::optional<std::filesystem::path> configDirectory() {
  PWSTR raw = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &raw);
  const std::unique_ptr<wchar_t, CoTaskMemFreer> folder{raw};
  if (FAILED(hr) || !folder) return std::nullopt;
  return std::filesystem::path(folder.get()) / std::string(kAppIdentifier);
}

std::string_view operatingSystemName() { return "windows"; }

// Tool windows are already kept off the task bar by the toolkit, and Windows
// shows a window on every virtual desktop unless it is moved; nothing to do.
void keepOnAllDesktopsAndOffTaskbar(std::uintptr_t /*nativeWindow*/) {}

}  // namespace zelvo::platform

namespace zelvo::platform {

// The web engine's sandbox works for every Windows account.
void prepareWebEngine() {}

// Windows programs are asked to end through their windows, not signals.
void quitOnTerminationRequest() {}

}  // namespace zelvo::platform
