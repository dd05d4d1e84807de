#include <windows.h>

#include "core/CreateIfAbsent.h"

namespace zelvo {

std::error_code createFileIfAbsent(const std::filesystem::path& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
      return std::make_error_code(std::errc::file_exists);
    return {static_cast<int>(error), std::system_category()};
  }
  CloseHandle(file);
  return {};
}

}  // namespace zelvo
