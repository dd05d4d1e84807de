#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <array>

namespace zelvo {

class HostWindow;

// Where the window system routes the pointer by input regions (X11's Shape
// extension): keeps the bubble's region on its circle and the panel's on its
// card and docked bubble, set again whenever a window's size or screen
// changes and whenever the window manager frames it anew. The rest of each
// window lets the pointer through to what lies below while the keyboard focus
// stays put, and nothing is polled.
class PointerRegions : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  PointerRegions(HostWindow* bubble, HostWindow* panel);
  ~PointerRegions() override;
  PointerRegions(const PointerRegions&) = delete;
  PointerRegions& operator=(const PointerRegions&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchNativeWindow(HostWindow* window);
  void apply(HostWindow* window);

  std::array<HostWindow*, 2> windows_;
};

}  // namespace zelvo
