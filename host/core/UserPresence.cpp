#include "core/UserPresence.h"

#include <algorithm>

namespace zelvo {

PresenceReading readPresence(std::uint64_t idleSeconds, bool screenSaverActive) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  constexpr milliseconds kWhileAway{250};
  constexpr milliseconds kLongestWhilePresent{5'000};
  if (screenSaverActive || idleSeconds >= kAwayAfterSeconds) return {true, kWhileAway};
  // The idle time is whole seconds: up to one more may pass before it shows.
  const milliseconds untilAway = seconds(kAwayAfterSeconds - idleSeconds);
  return {false, std::min(untilAway, kLongestWhilePresent)};
}

}  // namespace zelvo
