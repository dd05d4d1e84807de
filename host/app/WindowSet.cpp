#include "WindowSet.h"

namespace zelvo {

const std::array<WindowConfig, 3>& windowSet() {
  static const std::array<WindowConfig, 3> windows{{
      {kPanel, "/", "Zelvo Chat", QSize(424, 700), false, true, true, true, false, false, false, false},
      {kBubble, "/bubble.html", "Zelvo Chat Bubble", QSize(112, 112), true, false, true, false, true, true, true,
       false},
      {kMonitor, "/monitor.html", "Monitored", QSize(230, 40), false, false, false, false, true, true, true, true,
       "Monitored by Zelvo"},
  }};
  return windows;
}

Qt::WindowFlags windowFlagsFor(const WindowConfig& config) {
  // Tool windows stay off the task bar; the panel is an ordinary window.
  Qt::WindowFlags flags = config.skipTaskbar ? Qt::Tool : Qt::Window;
  // No frame: the documents draw the whole window. Button hints would bring
  // a window manager's decorations back, so minimizing and closing are left
  // to the window's own behaviour (closes are refused in HostWindow).
  flags |= Qt::FramelessWindowHint;
  if (config.alwaysOnTop) flags |= Qt::WindowStaysOnTopHint;
  if (config.ignoresPointer) flags |= Qt::WindowTransparentForInput;
  return flags;
}

}  // namespace zelvo
