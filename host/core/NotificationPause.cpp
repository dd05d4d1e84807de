/*
 * Keeps the notification pause as a JSON object with one integer end time, checks it against the
 * clock, and picks today's or tomorrow's morning for a night-time pause.
 */
#include "core/NotificationPause.h"

#include <nlohmann/json.hpp>

namespace zelvo {
namespace {

constexpr const char* kKey = "pausedUntil";
// Before this hour a pause "until tomorrow morning" means the coming 9:00.
constexpr int kNightEndsHour = 5;

}  // namespace

std::optional<std::int64_t> parseNotificationPause(std::string_view text) {
  // Malformed text parses to a discarded value, which is not an object, so it reads as no pause.
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object() || !json.contains(kKey)) return std::nullopt;
  const auto& until = json[kKey];
  if (!until.is_number_integer() || until.get<std::int64_t>() <= 0) return std::nullopt;
  return until.get<std::int64_t>();
}

std::string serializeNotificationPause(std::int64_t pausedUntil) {
  return nlohmann::json{{kKey, pausedUntil}}.dump(2) + "\n";
}

std::optional<std::int64_t> pauseStillRunning(std::optional<std::int64_t> pausedUntil, std::int64_t now) {
  if (!pausedUntil || *pausedUntil <= now) return std::nullopt;
  return pausedUntil;
}

// At 2:00 this gives 0, today's 9:00; at 5:00 or later it gives 1.
int daysUntilMorning(int localHour) { return localHour < kNightEndsHour ? 0 : 1; }

}  // namespace zelvo
