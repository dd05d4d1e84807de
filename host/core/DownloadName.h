#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace zelvo {

inline constexpr std::size_t kMaxDownloadNameLength = 180;  // Unicode scalar values
inline constexpr std::string_view kMissingFileName = "Missing file name.";

// Percent-decodes a URI component: "%" with two hex digits becomes that
// byte; any other "%" stays as it is.
std::string percentDecode(std::string_view text);

// The file name a save uses, from the raw value of the `x-file-name` header:
// refused ("Missing file name.") when the header is absent or holds anything
// but visible ASCII and tabs; otherwise percent-decoded, read as UTF-8
// (invalid sequences replaced), reduced to its last path component, with
// control and reserved characters replaced by "_", dots and white space (in
// any mix) trimmed at both ends, "download" when nothing is left, and cut to
// 180 characters (trimmed again after the cut). The result never holds "/" or
// "\", is never empty, and cleans to itself: a name shown after cleaning is
// the name saved.
Result<std::string> downloadNameFromHeader(const std::optional<std::string>& headerValue);

// The same cleaning on an already decoded name.
std::string cleanDownloadName(std::string_view decodedUtf8);

// The n-th alternative for a taken name: "photo (1).png", "archive.tar (2).gz",
// "README (1)". The counter starts at 1.
std::string collisionName(std::string_view name, std::uint64_t counter);

}  // namespace zelvo
