#pragma once

#include <QWebEngineView>

#include <atomic>
#include <optional>

#include "WindowSet.h"
#include "core/PanelGeometry.h"
#include "core/PassThroughLoop.h"
#include "core/ScreenMapping.h"

class QScreen;

namespace zelvo {

// One of the three windows: a frameless, transparent web view. Its position
// and size are read and written in physical pixels, the unit of the host's
// geometry; the toolkit's logical coordinates are converted with the scale
// factor of the screen concerned.
class HostWindow : public QWebEngineView {
  Q_OBJECT
 public:
  HostWindow(const WindowConfig& config, QWebEnginePage* page);

  [[nodiscard]] QString label() const { return label_; }
  [[nodiscard]] const WindowConfig& config() const { return config_; }

  [[nodiscard]] Point physicalPosition() const;
  [[nodiscard]] Size physicalSize() const;
  void setPhysicalPosition(Point position);
  void setPhysicalSize(Size size);
  // Size and position as one change, so the window never shows one without the other.
  void setPhysicalGeometry(Point position, Size size);
  [[nodiscard]] QScreen* currentScreen() const;

  // Shows the window with the traits the toolkit does not apply by itself.
  void showWindow();

  // Lets the pointer pass through the whole window to what lies below, or
  // takes it again. Switched on the shown window, without recreating it.
  void setIgnoresPointer(bool ignore);

  // What the pointer pass-through loop reads from its own thread: the
  // window's visibility and frame as of its last show, hide, move or resize,
  // published here by the event loop. The fields are read one by one, so a
  // read during a move may mix two frames; the next round sees them whole.
  [[nodiscard]] bool publishedVisible() const { return visible_.load(std::memory_order_relaxed); }
  [[nodiscard]] WindowFrame publishedFrame() const;

 signals:
  void closeRequested();
  void moved();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void publish();

  QString label_;
  WindowConfig config_;
  bool watchingExposure_ = false;
  // The window functions are published again once the window manager has taken the window in.
  bool functionsPending_ = false;
  // The last frame the window had at its own size, where it returns when maximized.
  QRect placed_;
  std::atomic<bool> visible_{false};
  std::atomic<double> x_{0};
  std::atomic<double> y_{0};
  std::atomic<double> width_{0};
  std::atomic<double> height_{0};
  std::atomic<double> scale_{1};
};

// Physical ↔ logical for a screen: its device pixel ratio, and its corner
// that stays in physical pixels.
double scaleOf(const QScreen* screen);
ScreenMapping mappingOf(const QScreen* screen);
WorkArea physicalWorkArea(const QScreen* screen);

}  // namespace zelvo
