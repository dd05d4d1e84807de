/*
 * Pulls the X server time out of a startup-notification id.
 */
#include "core/StartupId.h"

#include <charconv>

namespace zelvo {

std::optional<std::uint32_t> startupIdTime(std::string_view id) {
  constexpr std::string_view kMarker = "_TIME";
  const auto at = id.rfind(kMarker);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view digits = id.substr(at + kMarker.size());
  // Ten digits is the most a 32-bit value needs.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  std::uint32_t time = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
  // A sign, overflow, trailing text or zero all mean no time; "x_TIME1234" gives 1234.
  if (error != std::errc{} || end != digits.data() + digits.size() || time == 0) return std::nullopt;
  return time;
}

}  // namespace zelvo
