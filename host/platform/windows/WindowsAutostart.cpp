#include <windows.h>

#include <array>
#include <vector>

#include "core/AppIdentity.h"
#include "core/StartupApproval.h"
#include "platform/Platform.h"
#include "platform/windows/WindowsText.h"

// Launch at login on Windows: the per-user Run entry named after the
// product, with its StartupApproved entry beside it, so that a program the
// user switched off in the system's start-up list reads as off.
namespace zelvo::platform {
namespace {

using windows::RegistryKey;

const std::wstring kRun = windows::toWide(kRunKey);
const std::wstring kApproved = windows::toWide(kStartupApprovedKey);
const std::wstring kValueName = windows::toWide(kProductName);

std::optional<std::wstring> ownExecutable() {
  std::array<wchar_t, 32768> path{};
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return std::nullopt;
  return std::wstring(path.data(), length);
}

// Whether a value exists (its data in `data`), or nullopt when the key cannot be read.
std::optional<bool> readValue(const std::wstring& key, std::vector<std::uint8_t>* data) {
  RegistryKey opened;
  LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, opened.out());
  if (status == ERROR_FILE_NOT_FOUND) return false;
  if (status != ERROR_SUCCESS) return std::nullopt;
  DWORD size = 0;
  status = RegQueryValueExW(opened.get(), kValueName.c_str(), nullptr, nullptr, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) return false;
  if (status != ERROR_SUCCESS) return std::nullopt;
  if (data != nullptr) {
    data->resize(size);
    if (size > 0 &&
        RegQueryValueExW(opened.get(), kValueName.c_str(), nullptr, nullptr, data->data(), &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    data->resize(size);
  }
  return true;
}

Result<bool> writeValue(const std::wstring& key, DWORD type, const void* data, DWORD size) {
  RegistryKey opened;
  LSTATUS status =
      RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, opened.out(), nullptr);
  if (status == ERROR_SUCCESS) {
    status = RegSetValueExW(opened.get(), kValueName.c_str(), 0, type, static_cast<const BYTE*>(data), size);
  }
  if (status != ERROR_SUCCESS) return Failure{windows::errorText(static_cast<DWORD>(status))};
  return true;
}

Result<bool> deleteValue(const std::wstring& key) {
  RegistryKey opened;
  LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, opened.out());
  if (status == ERROR_FILE_NOT_FOUND) return true;
  if (status == ERROR_SUCCESS) status = RegDeleteValueW(opened.get(), kValueName.c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    return Failure{windows::errorText(static_cast<DWORD>(status))};
  }
  return true;
}

}  // namespace

std::optional<bool> launchAtLoginEnabled() {
  const auto run = readValue(kRun, nullptr);
  if (!run) return std::nullopt;
  std::vector<std::uint8_t> approval;
  const auto approved = readValue(kApproved, &approval);
  if (!approved) return std::nullopt;
  return startupEnabled(*run, *approved, approval);
}

Result<bool> setLaunchAtLogin(bool enabled) {
  if (!enabled) {
    if (auto removed = deleteValue(kRun); !removed) return removed;
    return deleteValue(kApproved);
  }
  const auto executable = ownExecutable();
  if (!executable) return Failure{windows::errorText(GetLastError())};
  const std::wstring command = runEntryCommand(*executable);
  const auto commandBytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
  if (auto written = writeValue(kRun, REG_SZ, command.c_str(), commandBytes); !written) return written;
  const StartupApprovalBytes approval = approvedStartupEntry();
  return writeValue(kApproved, REG_BINARY, approval.data(), static_cast<DWORD>(approval.size()));
}

}  // namespace zelvo::platform
