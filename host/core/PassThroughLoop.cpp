/*
 * Each round hit-tests the cursor against each visible window and has the shell ignore the pointer
 * where it misses; applied_ and visibleRounds_ carry over between rounds.
 */
#include "core/PassThroughLoop.h"

#include "core/PanelGeometry.h"

namespace zelvo {

std::chrono::milliseconds PassThroughLoop::runRound(PointerProbe& probe) {
  bool anyVisible = false;
  // The cursor is read at most once a round, and only when a window needs it.
  std::optional<std::optional<CursorPosition>> cursor;
  for (const auto window : {PassThroughWindow::Bubble, PassThroughWindow::Panel}) {
    auto& applied = applied_[static_cast<std::size_t>(window)];
    auto& rounds = visibleRounds_[static_cast<std::size_t>(window)];
    const Visibility visibility = probe.visibility(window);
    if (visibility == Visibility::Missing) continue;
    // A hidden or unqueryable window forgets its state and settles again on return; a missing one
    // keeps it.
    if (visibility != Visibility::Visible) {
      applied.reset();
      rounds = 0;
      continue;
    }
    anyVisible = true;
    if (rounds < kSettleRounds && ++rounds == kSettleRounds) applied.reset();
    if (!cursor) cursor = probe.cursor();
    const auto frame = probe.frame(window);
    if (!*cursor || !frame) continue;

    const double dx = (*cursor)->x - frame->x;
    const double dy = (*cursor)->y - frame->y;
    const bool on = window == PassThroughWindow::Bubble
                        ? pointerOnBubble(dx, dy, frame->width, frame->height, frame->scale)
                        : pointerOnPanel(dx, dy, frame->width, frame->height, frame->scale);
    // An unknown state never equals a bool, so it is applied; a refused change is retried next
    // round.
    if (applied == on) continue;
    if (probe.setIgnoresPointer(window, !on)) applied = on;
  }
  return anyVisible ? kActiveInterval : kIdleInterval;
}

}  // namespace zelvo
