#include "core/UserPresence.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

using std::chrono::milliseconds;

struct Row {
  std::uint64_t idleSeconds;
  bool screenSaver;
  bool away;
  milliseconds readAgainIn;
};

TEST(UserPresence, AwayAfterAMinuteWithoutInputAndWatchedClosely) {
  const Row rows[] = {
      {0, false, false, milliseconds(5'000)},  // just typed: only a screen saver started by hand can come
      {54, false, false, milliseconds(5'000)},
      {57, false, false, milliseconds(3'000)},  // the minute could be full sooner
      {59, false, false, milliseconds(1'000)},
      {60, false, true, milliseconds(250)},  // the minute is full
      {61, false, true, milliseconds(250)},
      {86'400, false, true, milliseconds(250)},  // away all day, still watched for the return
      {0, true, true, milliseconds(250)},        // a screen saver started by hand
      {90, true, true, milliseconds(250)},
  };
  for (const auto& row : rows) {
    const auto reading = readPresence(row.idleSeconds, row.screenSaver);
    EXPECT_EQ(reading.away, row.away) << row.idleSeconds << (row.screenSaver ? " with the screen saver" : "");
    EXPECT_EQ(reading.readAgainIn, row.readAgainIn)
        << row.idleSeconds << (row.screenSaver ? " with the screen saver" : "");
  }
}

}  // namespace
}  // namespace zelvo
