#pragma once

#include <QWebEngineView>

#include <optional>

#include "WindowSet.h"
#include "core/PanelGeometry.h"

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
  [[nodiscard]] QScreen* currentScreen() const;

  // Shows the window with the traits the toolkit does not apply by itself.
  void showWindow();

 signals:
  void closeRequested();
  void moved();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  QString label_;
  WindowConfig config_;
};

// Physical ↔ logical for a screen (its device pixel ratio).
double scaleOf(const QScreen* screen);
WorkArea physicalWorkArea(const QScreen* screen);

}  // namespace zelvo
