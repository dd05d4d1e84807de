/*
 * Builds and reads the values behind launch at login.
 */
#include "core/StartupApproval.h"

namespace zelvo {

// First byte even, the other eleven zero, so startupEnabled reads it as approved.
StartupApprovalBytes approvedStartupEntry() { return {0x02}; }

bool startupEnabled(bool runEntryExists, bool approvalExists, std::span<const std::uint8_t> approval) {
  if (!runEntryExists) return false;
  if (!approvalExists || approval.empty()) return true;
  return (approval.front() & 0x01U) == 0;
}

std::wstring runEntryCommand(std::wstring_view executable) { return L"\"" + std::wstring(executable) + L"\""; }

}  // namespace zelvo
