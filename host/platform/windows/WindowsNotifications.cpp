// windows.h must come before the other Win32 headers.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "core/AppIdentity.h"
#include "platform/Platform.h"
#include "platform/windows/WindowsText.h"

// Desktop notifications on Windows through the notification area: a
// notification icon of its own that exists only while a notification is
// up, showing the text as a balloon (which Windows 10 and later present as
// a toast). The window that owns the icon lives on the thread that shows the
// first notification, the event loop's, whose message loop serves it.
namespace zelvo::platform {
namespace {

constexpr UINT kIconId = 1;
constexpr UINT kCallbackMessage = WM_APP + 41;

// The one balloon shown at a time is the one a click activates.
std::function<void()>& balloonActivation() {
  static std::function<void()> activated;
  return activated;
}

LRESULT CALLBACK notificationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCallbackMessage) {
    const UINT event = LOWORD(lParam);
    if (event == NIN_BALLOONUSERCLICK && balloonActivation()) balloonActivation()();
    if (event == NIN_BALLOONTIMEOUT || event == NIN_BALLOONUSERCLICK || event == NIN_BALLOONHIDE) {
      NOTIFYICONDATAW data{};
      data.cbSize = sizeof(data);
      data.hWnd = window;
      data.uID = kIconId;
      Shell_NotifyIconW(NIM_DELETE, &data);
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND notificationWindow() {
  static HWND window = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = notificationWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZelvoChatNotifications";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance,
                           nullptr);
  }();
  return window;
}

// Copies text into a fixed buffer of the notification data, cut to fit.
template <std::size_t N>
void copyInto(wchar_t (&target)[N], const std::wstring& text) {  // NOLINT: the API's fixed arrays
  const std::size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), length, target);
  target[length] = L'\0';
}

}  // namespace

NotificationPermission notificationPermission() {
  // Win32 programs need no permission; notifications can be shown wherever there is a notification area.
  return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr ? NotificationPermission::Granted
                                                           : NotificationPermission::Denied;
}

void showNotification(const std::string& title, const std::string& body, std::function<void()> activated,
                      std::function<void(Result<bool>)> done) {
  HWND window = notificationWindow();
  if (window == nullptr) {
    done(Failure{windows::errorText(GetLastError())});
    return;
  }
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = kIconId;
  data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE | NIF_INFO;
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  if (data.hIcon == nullptr) data.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // the default application icon
  copyInto(data.szTip, windows::toWide(kProductName));
  copyInto(data.szInfoTitle, windows::toWide(title));
  copyInto(data.szInfo, windows::toWide(body));
  data.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
  // Added the first time, changed while an earlier notification is still up.
  if (Shell_NotifyIconW(NIM_MODIFY, &data) == 0 && Shell_NotifyIconW(NIM_ADD, &data) == 0) {
    done(Failure{"the notification area refused the notification"});
    return;
  }
  balloonActivation() = std::move(activated);
  done(true);
}

// One balloon at a time: a tagged notification simply takes the balloon's
// place, and there is neither inline reply nor an activation token here.
void showNotification(const NotificationContent& content, NotificationHandlers handlers,
                      std::function<void(Result<bool>)> done) {
  std::function<void()> activated;
  if (handlers.activated) activated = [clicked = std::move(handlers.activated)] { clicked(""); };
  showNotification(content.title, content.body, std::move(activated), std::move(done));
}

void withdrawNotification(const std::string& /*tag*/) {}

void activateWithStartupId(std::uintptr_t /*nativeWindow*/, const std::string& /*id*/) {}

Result<bool> watchNotificationsInhibited(std::function<void(bool)> /*changed*/) {
  return Failure{"the system's do-not-disturb is not read on Windows"};
}

}  // namespace zelvo::platform
