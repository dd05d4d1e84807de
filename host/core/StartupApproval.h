#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zelvo {

// The approval entry Windows keeps beside a Run entry (REG_BINARY, 12 bytes):
// the first byte says whether the user let the program start (even: enabled,
// odd: switched off in the system's start-up list); the other eleven hold
// the time it was switched off, or zeros.
using StartupApprovalBytes = std::array<std::uint8_t, 12>;

inline constexpr std::string_view kRunKey = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Run)";
inline constexpr std::string_view kStartupApprovedKey =
    R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run)";

// The approval entry written when launch at login is switched on here.
StartupApprovalBytes approvedStartupEntry();

// Whether launch at login is on: a Run entry exists and its approval entry,
// if there is one, does not say the user switched it off. An empty or short
// approval entry approves nothing away.
bool startupEnabled(bool runEntryExists, bool approvalExists, std::span<const std::uint8_t> approval);

// The Run entry's command: the executable, quoted, with no arguments.
std::wstring runEntryCommand(std::wstring_view executable);

}  // namespace zelvo
