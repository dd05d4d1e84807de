#pragma once

#include <filesystem>
#include <system_error>

namespace zelvo {

// Creates an empty file only if nothing exists at `path` yet (one atomic
// step of the file system). Answers no error on success, `file_exists` when
// the path was taken, else the system's error. One implementation per OS.
std::error_code createFileIfAbsent(const std::filesystem::path& path);

// A UTF-8 name as a path on every OS.
inline std::filesystem::path pathFromUtf8(std::string_view utf8) { return {std::u8string(utf8.begin(), utf8.end())}; }

}  // namespace zelvo
