// windows.h must come before the other Win32 headers.
#include <windows.h>

#include <shlobj.h>

#include <memory>
#include <system_error>

#include "core/AppIdentity.h"
#include "platform/Platform.h"
#include "platform/windows/WindowsText.h"

namespace zelvo::platform {
namespace {

struct CoTaskMemFreer {
  void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};

std::optional<std::filesystem::path> knownFolder(REFKNOWNFOLDERID id, DWORD flags, HRESULT* result) {
  PWSTR raw = nullptr;
  *result = SHGetKnownFolderPath(id, flags, nullptr, &raw);
  const std::unique_ptr<wchar_t, CoTaskMemFreer> folder{raw};
  if (FAILED(*result) || !folder) return std::nullopt;
  return std::filesystem::path(folder.get());
}

}  // namespace

std::optional<std::filesystem::path> configDirectory() {
  HRESULT result = S_OK;
  const auto roaming = knownFolder(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, &result);
  if (!roaming) return std::nullopt;
  return *roaming / std::string(kAppIdentifier);
}

std::string_view operatingSystemName() { return "windows"; }

Result<std::filesystem::path> downloadsDirectory() {
  HRESULT result = S_OK;
  // A Downloads folder the user moved elsewhere may not exist yet: it is
  // created, as on Linux, rather than failing the save.
  auto folder = knownFolder(FOLDERID_Downloads, KF_FLAG_CREATE, &result);
  if (!folder) return Failure{windows::errorText(static_cast<DWORD>(result))};
  return *folder;
}

// Tool windows are already kept off the task bar by the toolkit, and Windows
// shows a window on every virtual desktop unless it is moved; nothing to do.
void keepOnAllDesktopsAndOffTaskbar(std::uintptr_t /*nativeWindow*/) {}

// No maximize box and no sizing border: neither the title-bar gestures nor
// the system menu can maximize or resize the window.
void restrictWindowFunctions(std::uintptr_t nativeWindow, bool minimizable, bool /*closable*/) {
  HWND window = reinterpret_cast<HWND>(nativeWindow);  // NOLINT: a window handle carried as an integer
  if (window == nullptr) return;
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  style &= ~static_cast<LONG_PTR>(WS_MAXIMIZEBOX | WS_THICKFRAME);
  if (!minimizable) style &= ~static_cast<LONG_PTR>(WS_MINIMIZEBOX);
  SetWindowLongPtrW(window, GWL_STYLE, style);
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace zelvo::platform

namespace zelvo::platform {

// The web engine's sandbox works for every Windows account.
void prepareWebEngine() {}

// Windows has one window system.
void chooseWindowSystem() {}

// Windows programs are asked to end through their windows, not signals.
void quitOnTerminationRequest() {}

// Power broadcasts reach top-level windows; nothing listens for them yet, so
// the pages notice a dead stream by its silence or by the network coming back.
Result<bool> watchSleep(std::function<void(bool)> /*changed*/) {
  return Failure{"sleep and wake-up are not watched on Windows"};
}

// No announcement to watch: the toolkit turns its accessibility on when an
// assistive technology first asks for a window's objects.
Result<bool> watchAssistiveTechnology(std::function<void(bool)> /*changed*/) {
  return Failure{"Windows announces no assistive technology on a bus"};
}

// Thread names are a debugging aid; SetThreadDescription is not on every
// supported version, so it is looked up rather than linked.
void nameCurrentThread(const char* name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  const auto set = reinterpret_cast<SetDescription>(  // NOLINT: the documented way to call an optional export
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
  if (set != nullptr) set(GetCurrentThread(), windows::toWide(name).c_str());
}

}  // namespace zelvo::platform
