#pragma once

#include <chrono>
#include <cstdint>

namespace zelvo {

// Whether the user is away from the computer, from the idle time (seconds
// without input) read off the window system: away after a minute without
// input, back at the next input.
inline constexpr std::uint64_t kAwayAfterSeconds = 60;

struct PresenceReading {
  bool away = false;
  // When to read again: the moment away could begin at the earliest while
  // present; often while away, so the return is seen at once.
  std::chrono::milliseconds readAgainIn{0};
};

PresenceReading readPresence(std::uint64_t idleSeconds);

}  // namespace zelvo
