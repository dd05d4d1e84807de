#pragma once

#include <QSize>
#include <QString>
#include <Qt>

#include <array>

namespace zelvo {

// One window of the fixed set the host creates at start.
struct WindowConfig {
  const char* label;
  const char* documentPath;
  const char* title;
  QSize innerSize;  // logical pixels
  bool visibleAtStart;
  bool minimizable;
  bool closable;
  bool takesFocusWhenCreated;
  bool alwaysOnTop;
  bool onAllDesktops;
  bool skipTaskbar;
  bool ignoresPointer;  // the indicator: clicks pass through to what lies beneath
  // What a screen reader calls the window, where its title says too little.
  const char* accessibleName = nullptr;
};

inline constexpr const char* kPanel = "panel";
inline constexpr const char* kBubble = "bubble";
inline constexpr const char* kMonitor = "monitor";

const std::array<WindowConfig, 3>& windowSet();

// Frameless, never maximizable or user-resizable; the rest follows the config.
Qt::WindowFlags windowFlagsFor(const WindowConfig& config);

}  // namespace zelvo
