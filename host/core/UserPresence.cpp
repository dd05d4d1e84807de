#include "core/UserPresence.h"

namespace zelvo {

PresenceReading readPresence(std::uint64_t idleSeconds) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  constexpr milliseconds kWhileAway{250};
  if (idleSeconds >= kAwayAfterSeconds) return {true, kWhileAway};
  // The idle time is whole seconds: up to one more may pass before it shows.
  return {false, seconds(kAwayAfterSeconds - idleSeconds)};
}

}  // namespace zelvo
