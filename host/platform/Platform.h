#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

// The operating system as the host needs it. Each OS has its own
// implementation file; queries that can fail answer std::nullopt rather than
// a made-up value.
namespace zelvo::platform {

// The application's per-user configuration folder (named after the
// application identifier). Not created here.
std::optional<std::filesystem::path> configDirectory();

// "linux" or "windows", as shown in the device label.
std::string_view operatingSystemName();

// Window traits the toolkit does not offer: shown on every virtual desktop and
// kept off the task bar and pager. Applied to a shown window.
void keepOnAllDesktopsAndOffTaskbar(std::uintptr_t nativeWindow);

}  // namespace zelvo::platform

namespace zelvo::platform {

// Settings the web engine must see before it starts. Its sandbox cannot run
// for the superuser (tests and CI run as root), so it is switched off only then.
void prepareWebEngine();

// Ends the event loop cleanly (as the tray's quit does) when the session asks
// the program to terminate. Call once the application object exists.
void quitOnTerminationRequest();

}  // namespace zelvo::platform
