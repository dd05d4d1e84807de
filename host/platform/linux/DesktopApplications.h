#pragma once

#include <optional>
#include <string>

namespace zelvo::platform {

// The name a desktop shows for a program: the Name of the installed
// application entry (…/applications/*.desktop in the XDG data folders) that
// starts this executable or claims this window class. nullopt when no entry
// does. The window class is matched first (StartupWMClass, then the entry's
// file name), then the executable unless it is an interpreter. The entries
// are read on a background thread, again when ten minutes old; only a call
// before the first reading has finished waits for it.
std::optional<std::string> desktopApplicationName(const std::string& executable, const std::string& windowClass);

// Starts reading the entries in the background, so the first reading has them.
void prepareApplicationNames();

}  // namespace zelvo::platform
