#pragma once

#include <chrono>
#include <cstdint>

namespace zelvo {

// Whether the user is away from the computer, from the idle time (seconds
// without input) read off the window system: away after a minute without
// input or while the screen saver runs, back at the next input.
inline constexpr std::uint64_t kAwayAfterSeconds = 60;

struct PresenceReading {
  bool away = false;
  // When to read again: while present, when the minute could be full at the
  // earliest, and within five seconds for a screen saver started by hand;
  // often while away, so the return is seen at once.
  std::chrono::milliseconds readAgainIn{0};
};

PresenceReading readPresence(std::uint64_t idleSeconds, bool screenSaverActive = false);

}  // namespace zelvo
