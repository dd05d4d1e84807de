/*
 * Checks the pause file and its timing rules: the writer puts one integer pausedUntil in an
 * indented object, and the reader gives nullopt for anything but a positive integer there.
 * pauseStillRunning drops ends that have passed, and daysUntilMorning picks today or tomorrow from
 * the hour.
 */
#include "core/NotificationPause.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(NotificationPause, ReadsWhatItWrote) {
  EXPECT_EQ(serializeNotificationPause(1797411600000), "{\n  \"pausedUntil\": 1797411600000\n}\n");
  EXPECT_EQ(parseNotificationPause(serializeNotificationPause(1797411600000)), 1797411600000);
}

TEST(NotificationPause, DamagedOrForeignFilesReadAsNotPaused) {
  const char* files[] = {
      "",
      "not json",
      "[1797411600000]",
      "{}",
      R"({"pausedUntil":"1797411600000"})",
      R"({"pausedUntil":1797411600000.5})",
      R"({"pausedUntil":-1})",
      R"({"pausedUntil":0})",
      R"({"pausedUntil":null})",
      R"({"pausedUntil":1797411600000)",
  };
  for (const char* text : files) EXPECT_EQ(parseNotificationPause(text), std::nullopt) << text;
  // An extra key does not spoil the file; the valid pausedUntil beside it is still read.
  EXPECT_EQ(parseNotificationPause(R"({"pausedUntil":5,"note":"kept"})"), 5);
}

TEST(NotificationPause, AnEndThatHasPassedResumes) {
  const std::int64_t now = 1'000'000;
  // An end equal to now already counts as passed, so only ends strictly after now come back.
  const std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> cases[] = {
      {std::nullopt, std::nullopt},           {now - 1, std::nullopt}, {now, std::nullopt}, {now + 1, now + 1},
      {now + 30 * 60'000, now + 30 * 60'000},
  };
  for (const auto& [until, expected] : cases) EXPECT_EQ(pauseStillRunning(until, now), expected);
}

TEST(NotificationPause, TomorrowMorningIsTodaysBeforeTheNightEnds) {
  // Hours 0 to 4 give 0 days and 5 onward give 1, so at 3 the morning is still ahead today.
  const std::pair<int, int> cases[] = {{0, 0}, {3, 0}, {4, 0}, {5, 1}, {8, 1}, {9, 1}, {13, 1}, {23, 1}};
  for (const auto& [hour, days] : cases) EXPECT_EQ(daysUntilMorning(hour), days) << hour;
}

}  // namespace
}  // namespace zelvo
