#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/CreateIfAbsent.h"

namespace zelvo {

std::error_code createFileIfAbsent(const std::filesystem::path& path) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open(2) is variadic by definition.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return {errno, std::generic_category()};
  ::close(fd);
  return {};
}

}  // namespace zelvo
