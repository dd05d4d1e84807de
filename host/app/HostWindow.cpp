#include "HostWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

#include "platform/Platform.h"

namespace zelvo {

double scaleOf(const QScreen* screen) { return screen != nullptr ? screen->devicePixelRatio() : 1.0; }

ScreenMapping mappingOf(const QScreen* screen) {
  if (screen == nullptr) return {};
  const QRect g = screen->geometry();
  return {g.x(), g.y(), g.width(), g.height(), scaleOf(screen)};
}

WorkArea physicalWorkArea(const QScreen* screen) {
  const QRect area = screen->availableGeometry();
  return physicalRect(mappingOf(screen), area.x(), area.y(), area.width(), area.height());
}

namespace {

// The screen that holds a physical point, else the primary one.
QScreen* screenAtPhysicalPoint(Point point) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  std::vector<ScreenMapping> mappings;
  mappings.reserve(static_cast<std::size_t>(screens.size()));
  for (const QScreen* screen : screens) mappings.push_back(mappingOf(screen));
  if (const auto found = screenAtPhysical(mappings, point)) return screens.at(static_cast<qsizetype>(*found));
  return QGuiApplication::primaryScreen();
}

int logicalLength(std::uint32_t physical, double scale) { return static_cast<int>(std::lround(physical / scale)); }

}  // namespace

HostWindow::HostWindow(const WindowConfig& config, QWebEnginePage* page) : label_(config.label), config_(config) {
  setPage(page);
  setWindowFlags(windowFlagsFor(config));
  setWindowTitle(QString::fromUtf8(config.title));
  if (config.accessibleName != nullptr) setAccessibleName(QString::fromUtf8(config.accessibleName));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating, !config.takesFocusWhenCreated);
  setFixedSize(config.innerSize);
}

QScreen* HostWindow::currentScreen() const {
  // The screen that holds the window, else the primary one.
  if (QScreen* onScreen = QGuiApplication::screenAt(geometry().center())) return onScreen;
  return QGuiApplication::primaryScreen();
}

Point HostWindow::physicalPosition() const {
  const QPoint p = frameGeometry().topLeft();
  return toPhysical(mappingOf(currentScreen()), p.x(), p.y());
}

Size HostWindow::physicalSize() const {
  const double s = scaleOf(currentScreen());
  const QSize size = frameGeometry().size();
  return {static_cast<std::uint32_t>(std::lround(size.width() * s)),
          static_cast<std::uint32_t>(std::lround(size.height() * s))};
}

void HostWindow::setPhysicalPosition(Point position) { setPhysicalGeometry(position, physicalSize()); }

void HostWindow::setPhysicalSize(Size size) { setPhysicalGeometry(physicalPosition(), size); }

void HostWindow::setPhysicalGeometry(Point position, Size size) {
  // The screen the window lands on decides the scale, judged by the centre
  // of where it is going.
  const Point centre{static_cast<std::int32_t>(position.x + size.width / 2),
                     static_cast<std::int32_t>(position.y + size.height / 2)};
  const QScreen* screen = screenAtPhysicalPoint(centre);
  const ScreenMapping mapping = mappingOf(screen);
  const LogicalPoint topLeft = toLogical(mapping, position);
  const QSize logical(logicalLength(size.width, mapping.scale), logicalLength(size.height, mapping.scale));
  // The size is fixed for the window manager (no user resizing); the host
  // alone changes it, here.
  if (this->size() != logical || minimumSize() != logical || maximumSize() != logical) setFixedSize(logical);
  setGeometry(
      QRect(QPoint(static_cast<int>(std::lround(topLeft.x)), static_cast<int>(std::lround(topLeft.y))), logical));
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
  if (watched == windowHandle() && event->type() == QEvent::Expose) {
    // The first exposure comes after the window manager has taken the window
    // in. Openbox, for one, drops the allowed functions of a frameless window
    // at that point (it reads the toolkit's "override" type last), and only a
    // change of the hints made after it brings moving back.
    if (functionsPending_ && windowHandle()->isExposed()) {
      functionsPending_ = false;
      platform::restrictWindowFunctions(static_cast<std::uintptr_t>(winId()), config_.minimizable, config_.closable);
    }
    publish();
  }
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
  // Set on the native window before it is mapped, so the window manager
  // takes the window in with them, and again after: a window manager that
  // re-reads them at mapping gets the same answer.
  const auto native = static_cast<std::uintptr_t>(winId());
  platform::restrictWindowFunctions(native, config_.minimizable, config_.closable);
  functionsPending_ = true;
  show();
  if (config_.onAllDesktops || config_.skipTaskbar) {
    platform::keepOnAllDesktopsAndOffTaskbar(static_cast<std::uintptr_t>(winId()));
  }
}

void HostWindow::changeEvent(QEvent* event) {
  QWebEngineView::changeEvent(event);
  // A window manager that ignores the hints (or a full-screen request, which
  // they do not cover) may still maximize the window: its size is the host's
  // to set, so the window goes back to its own size at once.
  constexpr Qt::WindowStates kBent = Qt::WindowMaximized | Qt::WindowFullScreen;
  if (event->type() == QEvent::WindowStateChange && (windowState() & kBent) != 0) {
    setWindowState(windowState() & ~kBent);
    if (placed_.isValid()) setGeometry(placed_);
  }
}

void HostWindow::closeEvent(QCloseEvent* event) {
  // Windows are never closed; the host decides what a close request means.
  event->ignore();
  emit closeRequested();
}

void HostWindow::moveEvent(QMoveEvent* event) {
  QWebEngineView::moveEvent(event);
  // Remembered only while the window has its own size: a maximizing or
  // full-screen frame is never where the window goes back to.
  if (size() == maximumSize() && (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) == 0) {
    placed_ = geometry();
  }
  publish();
  emit moved();
}

}  // namespace zelvo
