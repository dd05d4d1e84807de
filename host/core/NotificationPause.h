#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

// Notifications paused by the user until a moment, in milliseconds since the
// Unix epoch. The file keeps that moment, so a start after it has passed
// finds notifications on again.
inline constexpr std::string_view kNotificationPauseFileName = "notification-pause.json";

// The file's end time; nullopt for an empty, damaged or foreign file (which
// reads as "not paused": a lost pause is better than one that never ends).
std::optional<std::int64_t> parseNotificationPause(std::string_view text);
std::string serializeNotificationPause(std::int64_t pausedUntil);

// The end still ahead of `now`; a past or absent end is none.
std::optional<std::int64_t> pauseStillRunning(std::optional<std::int64_t> pausedUntil, std::int64_t now);

// How many days after today "tomorrow morning" falls, for a local time of
// day: after midnight and before the morning's hour the user has not slept
// yet, so the morning meant is today's.
inline constexpr int kMorningHour = 9;
int daysUntilMorning(int localHour);

}  // namespace zelvo
