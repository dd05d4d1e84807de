#pragma once

#include <atomic>
#include <mutex>

#include "core/PanelGeometry.h"

namespace zelvo {

// The host's only shared state. The size pair is read and written under its
// lock; the two flags are single bytes read without it, a change becoming
// visible to the next geometry computation.
class PanelState {
 public:
  explicit PanelState(PanelSizes sizes = {}) : sizes_(sizes) {}

  // Replaces both pairs (the sizes read from their file at start).
  void restore(PanelSizes sizes) {
    const std::lock_guard lock(mutex_);
    sizes_ = sizes;
  }
  [[nodiscard]] PanelSizes sizes() const {
    const std::lock_guard lock(mutex_);
    return sizes_;
  }
  [[nodiscard]] LogicalSize activeSize() const {
    const std::lock_guard lock(mutex_);
    return expanded ? sizes_.expanded : sizes_.compact;
  }
  // Stores the active pair (compact or expanded after the flag) and answers
  // both pairs as they now stand.
  PanelSizes storeActiveSize(LogicalSize size) {
    const std::lock_guard lock(mutex_);
    (expanded ? sizes_.expanded : sizes_.compact) = size;
    return sizes_;
  }

  std::atomic<bool> expanded{false};
  std::atomic<bool> bubbleEnabled{true};

 private:
  mutable std::mutex mutex_;
  PanelSizes sizes_;
};

}  // namespace zelvo
