#pragma once

#include <string_view>

namespace zelvo {

inline constexpr std::string_view kProductName = "Zelvo Chat";
inline constexpr std::string_view kVersion = "0.1.0";
// Names the per-user configuration folder and the single-instance lock.
inline constexpr std::string_view kAppIdentifier = "com.zelvo.chat";

}  // namespace zelvo
