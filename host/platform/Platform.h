#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ActivityReading.h"
#include "core/InputRegion.h"
#include "core/PassThroughLoop.h"
#include "core/Result.h"

// The operating system as the host needs it. Each OS has its own
// implementation files, chosen by the build; queries that can fail answer
// std::nullopt or a failure rather than a made-up value.
namespace zelvo::platform {

// The application's per-user configuration folder (named after the
// application identifier). Not created here.
std::optional<std::filesystem::path> configDirectory();

// "linux" or "windows", as shown in the device label.
std::string_view operatingSystemName();

// The computer's DNS host name; nullopt when it cannot be read as text.
std::optional<std::string> hostName();

// Window traits the toolkit does not offer: shown on every virtual desktop and
// kept off the task bar and pager. Applied to a shown window.
void keepOnAllDesktopsAndOffTaskbar(std::uintptr_t nativeWindow);

// Tells the window manager that the user may move the window (and minimize or
// close it where asked) but never maximize or resize it: its size is the
// host's to set. Applied before the window is shown and again once the window
// manager has taken it in.
void restrictWindowFunctions(std::uintptr_t nativeWindow, bool minimizable, bool closable);

}  // namespace zelvo::platform

namespace zelvo::platform {

// One reading of the foreground application, its window title and the idle
// time. Never fails: what cannot be read is null, or 0 for the idle time.
ActivityReading collectActivity();

// The idle time alone, with whether the screen saver runs: cheaper than a
// whole activity reading, for watching whether the user is away.
struct IdleState {
  std::uint64_t idleSeconds = 0;
  bool screenSaverActive = false;
};
IdleState idleState();

// Starts, in the background, what readings need from disk (the installed
// applications' names), so the first reading does not wait for it.
void prepareActivityReadings();

// The pointer's position on the whole desktop, in physical pixels. Safe to
// call from any thread (the pass-through loop calls it from its own).
std::optional<CursorPosition> cursorPosition();

// Whether the window system routes the pointer by a window's input region.
// Where it does, the parts of a window that take the pointer are set once per
// change of its size and the pointer needs no polling; elsewhere the
// pass-through loop decides round by round.
bool supportsInputRegions();

// Sets the parts of a shown window that take the pointer (physical pixels from
// its top-left corner); outside them the pointer reaches what lies below. Key
// input is not affected. Answers whether the window system accepted it.
bool setInputRegion(std::uintptr_t nativeWindow, const std::vector<RegionRect>& rects);

// The window a native event (as Qt's native event filters see it) reports
// taken into its frame or mapped by the window manager, when it is such an
// event: the moment a window manager may have dropped an input region.
std::optional<std::uintptr_t> windowTakenIn(std::string_view eventType, const void* message);

}  // namespace zelvo::platform

namespace zelvo::platform {

// The user's Downloads folder, created if it does not exist yet, or the
// reason it cannot be had.
Result<std::filesystem::path> downloadsDirectory();

// Launch at login through the system's per-user start-up registration.
// nullopt when the state cannot be read.
std::optional<bool> launchAtLoginEnabled();
Result<bool> setLaunchAtLogin(bool enabled);

}  // namespace zelvo::platform

namespace zelvo::platform {

// Desktop notifications. There is no per-program permission to ask for on
// these systems: notifications are "granted" while the system's notification
// service can be reached and "denied" otherwise.
enum class NotificationPermission { Granted, Denied };
NotificationPermission notificationPermission();

// Shows one notification; `done` is called once, on the calling thread's
// event loop, with the outcome. `activated` is called there each time the
// user invokes the notification's default action (clicks it).
void showNotification(const std::string& title, const std::string& body, std::function<void()> activated,
                      std::function<void(Result<bool>)> done);

// A notification with a tag stands for one subject (a conversation): showing
// another with the same tag replaces it in place, and withdrawing the tag
// takes it off the screen.
struct NotificationContent {
  std::string title;
  std::string body;
  std::string tag;        // empty: stands alone
  std::string category;   // the desktop's category name, e.g. "im.received"
  std::string imagePath;  // a picture shown with it (a sender's photo), if any
};
struct NotificationHandlers {
  // The default action (a click), with the window activation token the
  // service sent along ("" when it sent none).
  std::function<void(const std::string& activationToken)> activated;
  // Offered as an inline "Reply" where the service can take typed text.
  std::function<void(const std::string& text)> replied;
};
void showNotification(const NotificationContent& content, NotificationHandlers handlers,
                      std::function<void(Result<bool>)> done);
void withdrawNotification(const std::string& tag);

// Whether the notification service holds notifications back (the desktop's
// do-not-disturb), on the calling thread's event loop: once when first known,
// then at each change. A failure says why nothing will be heard.
Result<bool> watchNotificationsInhibited(std::function<void(bool inhibited)> changed);

// Activates a shown window for the startup-notification (activation) id that
// came with a click elsewhere, so the window manager lets it take the focus.
void activateWithStartupId(std::uintptr_t nativeWindow, const std::string& id);

}  // namespace zelvo::platform

namespace zelvo::platform {

// The whole system going to sleep (`changed(true)`, just before) and waking
// (`changed(false)`), on the calling thread's event loop for as long as the
// program runs. A failure says why nothing will be heard (no system bus).
Result<bool> watchSleep(std::function<void(bool asleep)> changed);

// Whether an assistive technology (a screen reader) is active on the desktop,
// on the calling thread's event loop: once when it is first known, then at
// each change, for as long as the program runs. Where the system has no such
// announcement, a failure says why and nothing is heard.
Result<bool> watchAssistiveTechnology(std::function<void(bool active)> changed);

}  // namespace zelvo::platform

namespace zelvo::platform {

// Settings the web engine must see before it starts. Its sandbox cannot run
// for the superuser (tests and CI run as root), so it is switched off only then.
void prepareWebEngine();

// Picks the toolkit's window-system backend before the application object
// exists: X11 on Linux unless one was chosen in QT_QPA_PLATFORM.
void chooseWindowSystem();

// Ends the event loop cleanly (as the tray's quit does) when the session asks
// the program to terminate. Call once the application object exists.
void quitOnTerminationRequest();

// Names the calling thread for the system's tools (top, /proc).
void nameCurrentThread(const char* name);

}  // namespace zelvo::platform
