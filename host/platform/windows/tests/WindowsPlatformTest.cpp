// windows.h must come before the other Win32 headers.
#include <windows.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/AppIdentity.h"
#include "core/StartupApproval.h"
#include "platform/Platform.h"
#include "platform/windows/WindowsText.h"

// The Windows platform layer against a running Windows (Wine in CI): each
// reading is compared with what this program arranged itself (its own
// windows, its own registry values, the folders its environment names).
// Run with the frame-host stand-in (ApplicationFrameHost.exe) beside it, in
// a throw-away prefix: it writes to HKCU.
namespace {

using namespace zelvo;
namespace windows = zelvo::platform::windows;

// What the version resource in checks.rc says.
const std::string kOwnDescription =
    "Zelvo Pr\xc3\xbc"
    "fprogramm \xe2\x9c\x93";

int failures = 0;
std::string currentGroup;

void check(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::printf("FAIL %s: %s\n", currentGroup.c_str(), what.c_str());
}

template <typename T>
std::string show(const std::optional<T>& value) {
  if (!value) return "null";
  if constexpr (std::is_same_v<T, std::string>)
    return '"' + *value + '"';
  else
    return std::to_string(*value);
}

template <typename T>
void checkEqual(const T& actual, const T& expected, const std::string& what) {
  if constexpr (requires { show(actual); }) {
    check(actual == expected, what + ": got " + show(actual) + ", expected " + show(expected));
  } else {
    check(actual == expected, what);
  }
}

void group(const std::string& name, const std::function<void()>& body) {
  currentGroup = name;
  const int before = failures;
  body();
  std::printf("%s %s\n", failures == before ? "ok  " : "FAIL", name.c_str());
}

void pumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Waits for a state, serving this thread's windows meanwhile; false when it
// never came.
bool waitFor(const std::function<bool()>& reached) {
  for (int round = 0; round < 500; ++round) {
    pumpMessages();
    if (reached()) return true;
    Sleep(20);
  }
  return reached();
}

std::optional<std::string> environment(const wchar_t* name) {
  std::array<wchar_t, 32768> value{};
  const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  if (length == 0 || length >= value.size()) return std::nullopt;
  return windows::toUtf8(std::wstring_view(value.data(), length));
}

std::wstring ownPath() {
  std::array<wchar_t, MAX_PATH> path{};
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), MAX_PATH);
  return {path.data(), length};
}

HWND createTopLevel(const wchar_t* className, const std::wstring& title) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 320, 240, nullptr,
                         nullptr, windowClass.hInstance, nullptr);
}

void foregroundReading() {
  HWND window = createTopLevel(L"ZelvoTestWindow", L"start");
  check(window != nullptr, "created a window");
  SetForegroundWindow(window);
  check(waitFor([&] { return GetForegroundWindow() == window; }), "own window came to the foreground");

  struct Case {
    std::wstring title;
    std::optional<std::string> expected;
  };
  const std::wstring longTitle(300, L'x');
  const std::vector<Case> cases = {
      {L"Quarterly report", "Quarterly report"},
      {L"  Entwurf \x2013 Gr\x00fc\x00df\x0065 \xd83d\xde00  ",
       "Entwurf \xe2\x80\x93 Gr\xc3\xbc\xc3\x9f"
       "e \xf0\x9f\x98\x80"},
      {longTitle, std::string(kMaxTitleUnits, 'x')},
      {L"   ", std::nullopt},
  };
  for (const auto& c : cases) {
    SetWindowTextW(window, c.title.c_str());
    const ActivityReading reading = platform::collectActivity();
    const std::string label = windows::toUtf8(c.title.substr(0, 20)).value_or("?");
    checkEqual(reading.windowTitle, c.expected, "title of \"" + label + "\"");
    checkEqual(reading.activeApp, std::optional(kOwnDescription), "application of \"" + label + "\"");
  }
  DestroyWindow(window);
}

// The frame host's foreground window holds a focused child window of this
// process: the reading names this program (by its description) with the
// frame's title. Without that child, the frame host itself is named, by its
// file name since it has no description.
void frameHostReading() {
  std::wstring frameHost = ownPath();
  frameHost = frameHost.substr(0, frameHost.find_last_of(L'\\') + 1) + L"ApplicationFrameHost.exe";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (CreateProcessW(frameHost.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) ==
      0) {
    check(false, "started ApplicationFrameHost.exe beside the test program");
    return;
  }
  HWND frame = nullptr;
  check(waitFor([&] { return (frame = FindWindowW(L"ZelvoTestFrame", nullptr)) != nullptr; }), "frame window shown");
  if (frame != nullptr) {
    const DWORD frameThread = GetWindowThreadProcessId(frame, nullptr);
    AttachThreadInput(GetCurrentThreadId(), frameThread, TRUE);
    SetForegroundWindow(frame);
    SetFocus(frame);
    check(waitFor([&] { return GetForegroundWindow() == frame; }), "frame came to the foreground");
    ActivityReading reading = platform::collectActivity();
    checkEqual(reading.activeApp, std::optional<std::string>("ApplicationFrameHost"),
               "frame host without a hosted window");
    checkEqual(reading.windowTitle, std::optional<std::string>("Hosted store app"), "frame title");

    HWND hosted = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    check(hosted != nullptr, "created the hosted child window");
    SetFocus(hosted);
    check(waitFor([&] {
            reading = platform::collectActivity();
            return reading.activeApp == kOwnDescription;
          }),
          "hosted application named: got " + show(reading.activeApp));
    checkEqual(reading.windowTitle, std::optional<std::string>("Hosted store app"), "title stays the frame's");
    AttachThreadInput(GetCurrentThreadId(), frameThread, FALSE);
    if (hosted != nullptr) DestroyWindow(hosted);
    PostMessageW(frame, WM_CLOSE, 0, 0);
  }
  WaitForSingleObject(process.hProcess, 5000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

void idleReading() {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = 3;
  input.mi.dy = 3;
  input.mi.dwFlags = MOUSEEVENTF_MOVE;
  check(SendInput(1, &input, sizeof(input)) == 1, "input sent");
  // The reading must follow the input's tick in the same 32-bit counter.
  LASTINPUTINFO last{};
  last.cbSize = sizeof(last);
  check(waitFor([&] { return GetLastInputInfo(&last) != 0 && GetTickCount() - last.dwTime < 1000; }),
        "the system saw the input");
  check(platform::collectActivity().idleSeconds == 0, "idle seconds right after input");
  // The pointer position reads from the same desktop, in its pixels.
  check(SetCursorPos(211, 137) != 0, "pointer moved");
  std::optional<CursorPosition> pointer;
  check(waitFor([&] {
          pointer = platform::cursorPosition();
          return pointer && pointer->x == 211 && pointer->y == 137;
        }),
        "pointer position read where it was moved");
}

void hostNameReading() {
  const auto name = platform::hostName();
  check(name.has_value() && !name->empty(), "host name read");
  if (const auto expected = environment(L"ZELVO_EXPECTED_HOST_NAME")) {
    checkEqual(name, expected, "host name");
  }
}

std::optional<std::vector<std::uint8_t>> registryValue(std::string_view key, DWORD* type = nullptr) {
  const std::wstring keyName = windows::toWide(key);
  const std::wstring valueName = windows::toWide(kProductName);
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, keyName.c_str(), valueName.c_str(), RRF_RT_ANY | RRF_NOEXPAND, type, nullptr,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> data(size);
  if (RegGetValueW(HKEY_CURRENT_USER, keyName.c_str(), valueName.c_str(), RRF_RT_ANY | RRF_NOEXPAND, type, data.data(),
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  data.resize(size);
  return data;
}

void setRegistryValue(std::string_view key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
  HKEY opened = nullptr;
  const std::wstring keyName = windows::toWide(key);
  check(RegCreateKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr) ==
                ERROR_SUCCESS &&
            RegSetValueExW(opened, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS,
        "prepared a registry value");
  RegCloseKey(opened);
}

void knownFolders() {
  const auto appData = environment(L"APPDATA");
  const auto profile = environment(L"USERPROFILE");
  check(appData && profile, "APPDATA and USERPROFILE set");
  if (!appData || !profile) return;
  const auto config = platform::configDirectory();
  check(config.has_value(), "configuration folder");
  if (config) {
    checkEqual(windows::toUtf8(config->wstring()),
               windows::toUtf8((std::filesystem::path(windows::toWide(*appData)) / kAppIdentifier).wstring()),
               "configuration folder under the roaming application data");
  }
  // Downloads moved by the user to a folder that is not there yet: the
  // layer follows the move and creates the folder.
  const std::wstring moved = L"Moved Downloads \x2713";
  const std::wstring setting = L"%USERPROFILE%\\" + moved;
  setRegistryValue(R"(Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders)",
                   L"{374DE290-123F-4565-9164-39C4925E467B}", REG_EXPAND_SZ, setting.c_str(),
                   static_cast<DWORD>((setting.size() + 1) * sizeof(wchar_t)));
  const std::filesystem::path expectedDownloads = std::filesystem::path(windows::toWide(*profile)) / moved;
  check(!std::filesystem::exists(expectedDownloads), "the moved Downloads folder is not there yet");
  const auto downloads = platform::downloadsDirectory();
  check(downloads.ok(), "downloads folder: " + (downloads.ok() ? std::string() : downloads.error()));
  if (downloads) {
    checkEqual(windows::toUtf8(downloads.value().wstring()), windows::toUtf8(expectedDownloads.wstring()),
               "downloads folder in the profile");
    check(std::filesystem::is_directory(downloads.value()), "downloads folder exists");
  }
}

void launchAtLogin() {
  const std::wstring product = windows::toWide(kProductName);
  const std::wstring other = L"\"C:\\Other\\other.exe\" --tray";
  setRegistryValue(kRunKey, L"Other App", REG_SZ, other.c_str(), static_cast<DWORD>((other.size() + 1) * 2));

  checkEqual(platform::launchAtLoginEnabled(), std::optional(false), "off before it was ever switched on");
  check(platform::setLaunchAtLogin(true).ok(), "switched on");
  DWORD type = 0;
  const auto run = registryValue(kRunKey, &type);
  const std::wstring expected = L"\"" + ownPath() + L"\"";
  check(run && type == REG_SZ &&
            std::wstring(reinterpret_cast<const wchar_t*>(run->data())) == expected,  // NOLINT: REG_SZ data
        "Run value starts this program, quoted");
  const auto approval = registryValue(kStartupApprovedKey, &type);
  check(approval && type == REG_BINARY && approval->size() == 12 && (approval->front() % 2) == 0,
        "StartupApproved entry approves it");
  checkEqual(platform::launchAtLoginEnabled(), std::optional(true), "on once switched on");

  // What the system's start-up list writes when the user switches the program off or on again.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> approval;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"switched off in the start-up list", {0x03, 0, 0, 0, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70, 0x01}, false},
      {"switched on again there", {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"an empty approval entry", {}, true},
  };
  for (const auto& c : cases) {
    setRegistryValue(kStartupApprovedKey, product.c_str(), REG_BINARY, c.approval.data(),
                     static_cast<DWORD>(c.approval.size()));
    checkEqual(platform::launchAtLoginEnabled(), std::optional(c.enabled), c.what);
  }

  check(platform::setLaunchAtLogin(false).ok(), "switched off");
  check(!registryValue(kRunKey) && !registryValue(kStartupApprovedKey), "both values removed");
  checkEqual(platform::launchAtLoginEnabled(), std::optional(false), "off once switched off");
  check(platform::setLaunchAtLogin(false).ok(), "switching off twice is fine");

  const std::wstring otherName = L"Other App";
  DWORD size = 0;
  check(RegGetValueW(HKEY_CURRENT_USER, windows::toWide(kRunKey).c_str(), otherName.c_str(), RRF_RT_REG_SZ, nullptr,
                     nullptr, &size) == ERROR_SUCCESS,
        "another program's Run value is left alone");
}

// Granted exactly while a notification area (the task bar's window) exists.
// Wine's own desktop has one, so the cases run on a thread moved to a new
// desktop, which has none until the thread makes one. (Wine then starts a
// desktop process there that adds its own, so "gone again" is not checked.)
DWORD WINAPI notificationPermissionOnNewDesktop(void* /*unused*/) {
  HDESK desktop = CreateDesktopW(L"zelvo-checks", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  check(desktop != nullptr && SetThreadDesktop(desktop) != 0, "moved to a new desktop");
  using platform::NotificationPermission;
  check(platform::notificationPermission() == NotificationPermission::Denied, "denied with no task bar");
  HWND tray = createTopLevel(L"Shell_TrayWnd", L"");
  check(tray != nullptr, "created a task bar window");
  check(platform::notificationPermission() == NotificationPermission::Granted, "granted with a task bar");
  DestroyWindow(tray);
  return 0;
}

void notificationPermission() {
  HANDLE thread = CreateThread(nullptr, 0, notificationPermissionOnNewDesktop, nullptr, 0, nullptr);
  check(thread != nullptr && WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0, "checks on the new desktop ran");
  if (thread != nullptr) CloseHandle(thread);
}

// A notification goes up as a balloon of the notification area, and the
// outcome arrives once.
void notificationShown() {
  int outcomes = 0;
  bool shown = false;
  platform::showNotification(
      "Hana", "Lunch at 12?", [] {},
      [&](Result<bool> result) {
        ++outcomes;
        shown = result.ok();
        if (!result.ok()) check(false, "refused: " + result.error());
      });
  check(outcomes == 1 && shown, "shown, answered once");
}

// Thread names reach the system's thread description where it has one.
DWORD WINAPI namedThread(void* /*unused*/) {
  platform::nameCurrentThread("zelvo-pointer");
  using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  const auto get = reinterpret_cast<GetDescription>(  // NOLINT: an optional export
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  if (get == nullptr) return 0;  // an older system: nothing to name
  PWSTR description = nullptr;
  check(SUCCEEDED(get(GetCurrentThread(), &description)) && description != nullptr &&
            std::wstring(description) == L"zelvo-pointer",
        "thread description");
  LocalFree(description);
  return 0;
}

void threadName() {
  HANDLE thread = CreateThread(nullptr, 0, namedThread, nullptr, 0, nullptr);
  check(thread != nullptr && WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0, "named thread ran");
  if (thread != nullptr) CloseHandle(thread);
}

}  // namespace

int main() {
  group("foreground window: title and the program's FileDescription", foregroundReading);
  group("foreground window of the frame host: the hosted program", frameHostReading);
  group("idle time and pointer position follow input", idleReading);
  group("DNS host name", hostNameReading);
  group("known folders: roaming configuration and Downloads", knownFolders);
  group("launch at login: Run and StartupApproved", launchAtLogin);
  group("notification permission", notificationPermission);
  group("notification shown", notificationShown);
  group("thread name", threadName);
  std::printf("%s\n", failures == 0 ? "windows platform checks passed" : "windows platform checks FAILED");
  return failures == 0 ? 0 : 1;
}
