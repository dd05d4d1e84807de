/*
 * Runs the pointer pass-through loop on its own thread. Each round, PassThroughLoop reads the
 * bubble's and the panel's published visibility and frame and the cursor through ShellProbe, and
 * it posts any change in pointer-ignoring to the GUI thread as a queued call. Between rounds the
 * thread sleeps for the interval the round returns. Only a stop request cuts the sleep short, and
 * the destructor issues that request.
 */
#include "PointerPassThrough.h"

#include <QMetaObject>
#include <QPointer>

#include "HostWindow.h"
#include "core/PassThroughLoop.h"
#include "platform/Platform.h"

namespace zelvo {
namespace {

class ShellProbe : public PointerProbe {
 public:
  // The bubble sits at index 0 and the panel at 1; at() indexes by the window value as given.
  ShellProbe(HostWindow* bubble, HostWindow* panel) : windows_{bubble, panel} {}

  Visibility visibility(PassThroughWindow window) override {
    const HostWindow* w = at(window);
    if (w == nullptr) return Visibility::Missing;
    return w->publishedVisible() ? Visibility::Visible : Visibility::Hidden;
  }
  std::optional<WindowFrame> frame(PassThroughWindow window) override {
    const WindowFrame frame = at(window)->publishedFrame();
    // A frame without size or scale, as before the first publish, when width and height are still
    // 0, counts as unknown.
    if (frame.width <= 0 || frame.height <= 0 || frame.scale <= 0) return std::nullopt;
    return frame;
  }
  std::optional<CursorPosition> cursor() override { return platform::cursorPosition(); }
  bool setIgnoresPointer(PassThroughWindow window, bool ignore) override {
    // The one piece of work for the event loop, and only on a change.
    return QMetaObject::invokeMethod(
        at(window),
        [target = QPointer<HostWindow>(at(window)), ignore] {
          // The QPointer drops the call if the window was destroyed before the queued call runs.
          if (target) target->setIgnoresPointer(ignore);
        },
        Qt::QueuedConnection);
  }

 private:
  HostWindow* at(PassThroughWindow window) const { return windows_.at(static_cast<std::size_t>(window)); }
  std::array<HostWindow*, 2> windows_;
};

}  // namespace

PointerPassThrough::PointerPassThrough(HostWindow* bubble, HostWindow* panel)
    : bubble_(bubble), panel_(panel), thread_([this](const std::stop_token& stop) { run(stop); }) {}

PointerPassThrough::~PointerPassThrough() {
  thread_.request_stop();
  wake_.notify_all();
}

void PointerPassThrough::run(const std::stop_token& stop) {
  platform::nameCurrentThread("zelvo-pointer");
  ShellProbe probe(bubble_, panel_);
  PassThroughLoop loop;
  std::unique_lock lock(sleepMutex_);
  while (!stop.stop_requested()) {
    const auto interval = loop.runRound(probe);
    // With a predicate that is always false, the wait ends only on timeout or on a stop request.
    wake_.wait_for(lock, stop, interval, [] { return false; });
  }
}

}  // namespace zelvo
