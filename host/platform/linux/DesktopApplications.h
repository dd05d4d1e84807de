#pragma once

#include <optional>
#include <string>

namespace zelvo::platform {

// The name a desktop shows for a program: the Name of the installed
// application entry (…/applications/*.desktop in the XDG data folders) that
// starts this executable or claims this window class. nullopt when no entry
// does. The entries are read once and again when they are ten minutes old.
// Call from one thread only.
std::optional<std::string> desktopApplicationName(const std::string& executable, const std::string& windowClass);

}  // namespace zelvo::platform
