#include "HostWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

#include "platform/Platform.h"

namespace zelvo {

double scaleOf(const QScreen* screen) { return screen != nullptr ? screen->devicePixelRatio() : 1.0; }

WorkArea physicalWorkArea(const QScreen* screen) {
  const QRect area = screen->availableGeometry();
  const double s = scaleOf(screen);
  return {static_cast<std::int32_t>(std::lround(area.x() * s)), static_cast<std::int32_t>(std::lround(area.y() * s)),
          static_cast<std::int32_t>(std::lround(area.width() * s)),
          static_cast<std::int32_t>(std::lround(area.height() * s))};
}

HostWindow::HostWindow(const WindowConfig& config, QWebEnginePage* page) : label_(config.label), config_(config) {
  setPage(page);
  setWindowFlags(windowFlagsFor(config));
  setWindowTitle(QString::fromUtf8(config.title));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating, !config.takesFocusWhenCreated);
  resize(config.innerSize);
}

QScreen* HostWindow::currentScreen() const {
  // The screen that holds the window, else the primary one.
  if (QScreen* onScreen = QGuiApplication::screenAt(geometry().center())) return onScreen;
  return QGuiApplication::primaryScreen();
}

Point HostWindow::physicalPosition() const {
  const double s = scaleOf(currentScreen());
  const QPoint p = frameGeometry().topLeft();
  return {static_cast<std::int32_t>(std::lround(p.x() * s)), static_cast<std::int32_t>(std::lround(p.y() * s))};
}

Size HostWindow::physicalSize() const {
  const double s = scaleOf(currentScreen());
  const QSize size = frameGeometry().size();
  return {static_cast<std::uint32_t>(std::lround(size.width() * s)),
          static_cast<std::uint32_t>(std::lround(size.height() * s))};
}

void HostWindow::setPhysicalPosition(Point position) {
  const double s = scaleOf(currentScreen());
  move(static_cast<int>(std::lround(position.x / s)), static_cast<int>(std::lround(position.y / s)));
}

void HostWindow::setPhysicalSize(Size size) {
  const double s = scaleOf(currentScreen());
  resize(static_cast<int>(std::lround(size.width / s)), static_cast<int>(std::lround(size.height / s)));
}

void HostWindow::setPhysicalGeometry(Point position, Size size) {
  const double s = scaleOf(currentScreen());
  setGeometry(static_cast<int>(std::lround(position.x / s)), static_cast<int>(std::lround(position.y / s)),
              static_cast<int>(std::lround(size.width / s)), static_cast<int>(std::lround(size.height / s)));
}

void HostWindow::setIgnoresPointer(bool ignore) {
  QWindow* handle = windowHandle();
  if (handle == nullptr) return;
  // Applied even when the flag already reads the same: the loop asks again
  // only after the window was hidden and shown, and mapping it anew may have
  // given the native window back its input.
  Qt::WindowFlags flags = windowFlags();
  // A state asked for again is set afresh (off, then on again), so the
  // window system hears of it once more.
  if (flags.testFlag(Qt::WindowTransparentForInput) == ignore) {
    handle->setFlags(flags ^ Qt::WindowTransparentForInput);
  }
  flags.setFlag(Qt::WindowTransparentForInput, ignore);
  // The widget keeps its flags in step without being re-created (which
  // setWindowFlags would do, hiding the window); the native window changes.
  overrideWindowFlags(flags);
  handle->setFlags(flags);
}

WindowFrame HostWindow::publishedFrame() const {
  return {x_.load(std::memory_order_relaxed), y_.load(std::memory_order_relaxed),
          width_.load(std::memory_order_relaxed), height_.load(std::memory_order_relaxed),
          scale_.load(std::memory_order_relaxed)};
}

void HostWindow::publish() {
  const Point p = physicalPosition();
  const Size size = physicalSize();
  x_.store(p.x, std::memory_order_relaxed);
  y_.store(p.y, std::memory_order_relaxed);
  width_.store(size.width, std::memory_order_relaxed);
  height_.store(size.height, std::memory_order_relaxed);
  scale_.store(scaleOf(currentScreen()), std::memory_order_relaxed);
  // Visible for the pointer loop once the window system shows it: a window
  // manager that frames windows takes the input shape of a window it is
  // still busy mapping into its frame only from the next change on.
  const QWindow* handle = windowHandle();
  visible_.store(isVisible() && handle != nullptr && handle->isExposed(), std::memory_order_release);
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose) publish();
  return QWebEngineView::eventFilter(watched, event);
}

void HostWindow::resizeEvent(QResizeEvent* event) {
  QWebEngineView::resizeEvent(event);
  publish();
}

void HostWindow::showEvent(QShowEvent* event) {
  QWebEngineView::showEvent(event);
  if (QWindow* handle = windowHandle(); handle != nullptr && !watchingExposure_) {
    handle->installEventFilter(this);
    watchingExposure_ = true;
  }
  publish();
}

void HostWindow::hideEvent(QHideEvent* event) {
  QWebEngineView::hideEvent(event);
  publish();
}

void HostWindow::showWindow() {
  show();
  if (config_.onAllDesktops || config_.skipTaskbar) {
    platform::keepOnAllDesktopsAndOffTaskbar(static_cast<std::uintptr_t>(winId()));
  }
}

void HostWindow::closeEvent(QCloseEvent* event) {
  // Windows are never closed; the host decides what a close request means.
  event->ignore();
  emit closeRequested();
}

void HostWindow::moveEvent(QMoveEvent* event) {
  QWebEngineView::moveEvent(event);
  publish();
  emit moved();
}

}  // namespace zelvo
