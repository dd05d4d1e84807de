#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zelvo {

class HostWindow;

// The pointer pass-through loop on its own thread, for the life of the host:
// about 30 rounds a second while the bubble or the panel is visible, 4 while
// both are hidden. A round reads the cursor and the windows' published
// frames; it asks the event loop for work only when a window must change
// between taking the pointer and letting it through.
class PointerPassThrough {
 public:
  PointerPassThrough(HostWindow* bubble, HostWindow* panel);
  ~PointerPassThrough();
  PointerPassThrough(const PointerPassThrough&) = delete;
  PointerPassThrough& operator=(const PointerPassThrough&) = delete;

 private:
  void run(const std::stop_token& stop);

  HostWindow* bubble_;
  HostWindow* panel_;
  std::mutex sleepMutex_;  // only for waking the thread early on shutdown
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace zelvo
