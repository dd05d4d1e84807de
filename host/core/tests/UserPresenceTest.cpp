#include "core/UserPresence.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

using std::chrono::milliseconds;

struct Row {
  std::uint64_t idleSeconds;
  bool away;
  milliseconds readAgainIn;
};

TEST(UserPresence, AwayAfterAMinuteWithoutInputAndWatchedClosely) {
  const Row rows[] = {
      {0, false, milliseconds(60'000)},  // just typed: nothing can change for a minute
      {1, false, milliseconds(59'000)},
      {59, false, milliseconds(1'000)},
      {60, true, milliseconds(250)},  // the minute is full
      {61, true, milliseconds(250)},
      {86'400, true, milliseconds(250)},  // away all day, still watched for the return
  };
  for (const auto& row : rows) {
    const auto reading = readPresence(row.idleSeconds);
    EXPECT_EQ(reading.away, row.away) << row.idleSeconds;
    EXPECT_EQ(reading.readAgainIn, row.readAgainIn) << row.idleSeconds;
  }
}

}  // namespace
}  // namespace zelvo
