#pragma once

#include <array>
#include <chrono>
#include <optional>

namespace zelvo {

// The two windows whose transparent parts let the pointer through, in the
// order a round visits them.
enum class PassThroughWindow { Bubble = 0, Panel = 1 };

enum class Visibility { Missing, QueryFailed, Hidden, Visible };

// A visible window as the pointer test needs it, in physical pixels.
struct WindowFrame {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double scale = 1;
};

struct CursorPosition {
  double x = 0;
  double y = 0;
};

// What a round may ask of the windowing shell. Implementations are called
// from the loop's own thread.
class PointerProbe {
 public:
  virtual ~PointerProbe() = default;
  virtual Visibility visibility(PassThroughWindow window) = 0;
  virtual std::optional<WindowFrame> frame(PassThroughWindow window) = 0;
  virtual std::optional<CursorPosition> cursor() = 0;
  // Answers whether the shell accepted the change.
  virtual bool setIgnoresPointer(PassThroughWindow window, bool ignore) = 0;
};

// One round of the pointer pass-through loop at a time: decides for each
// visible window whether it should take the pointer and changes the window
// only when that differs from what was applied last. Answers how long to
// sleep before the next round.
class PassThroughLoop {
 public:
  static constexpr std::chrono::milliseconds kActiveInterval{33};
  static constexpr std::chrono::milliseconds kIdleInterval{250};
  // A window manager that is still framing a window it has just mapped may
  // miss the first change; the state is applied once more this many visible
  // rounds (about a third of a second) after the window appeared.
  static constexpr int kSettleRounds = 10;

  std::chrono::milliseconds runRound(PointerProbe& probe);

  // The state last applied to a window: pointer "on" (takes it), "off"
  // (passes it through) or unknown.
  [[nodiscard]] std::optional<bool> applied(PassThroughWindow window) const {
    return applied_[static_cast<std::size_t>(window)];
  }

 private:
  std::array<std::optional<bool>, 2> applied_;
  std::array<int, 2> visibleRounds_{};
};

}  // namespace zelvo
