/*
 * Keeps the two windows' pointer input regions current. Event filters on each window and its
 * native QWindow, plus one application-wide native event filter, all lead to apply. apply converts
 * the window's logical size into physical pixels and gives the bubble or panel shape to the
 * platform layer. A dynamic property marks a native handle as watched, so it gets its filter and
 * screen connection once. A new handle after WinIdChange is watched afresh.
 */
#include "PointerRegions.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <string_view>

#include "HostWindow.h"
#include "WindowSet.h"
#include "core/InputRegion.h"
#include "platform/Platform.h"

namespace zelvo {

void logError(const std::string& message);

PointerRegions::PointerRegions(HostWindow* bubble, HostWindow* panel) : windows_{bubble, panel} {
  for (HostWindow* window : windows_) {
    window->installEventFilter(this);
    watchNativeWindow(window);
    // Before the native window exists apply returns early; the later Show or WinIdChange event
    // sets the region.
    apply(window);
  }
  QCoreApplication::instance()->installNativeEventFilter(this);
}

PointerRegions::~PointerRegions() {
  // QCoreApplication::instance() is null once the application object is gone, so the filter is
  // removed only while the application still exists.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

void PointerRegions::watchNativeWindow(HostWindow* window) {
  QWindow* handle = window->windowHandle();
  if (handle == nullptr || handle->property("zelvoRegionWatched").toBool()) return;
  handle->setProperty("zelvoRegionWatched", true);
  handle->installEventFilter(this);
  // Another screen may have another scale: the same logical size is another
  // physical one.
  connect(handle, &QWindow::screenChanged, this, [this, window] { apply(window); });
}

bool PointerRegions::eventFilter(QObject* watched, QEvent* event) {
  for (HostWindow* window : windows_) {
    if (watched != window && watched != window->windowHandle()) continue;
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::WinIdChange:
        watchNativeWindow(window);
        apply(window);
        break;
      case QEvent::Resize:
      case QEvent::Expose:
        apply(window);
        break;
      default:
        break;
    }
  }
  // Hands the event on unchanged: the filter only observes.
  return QObject::eventFilter(watched, event);
}

bool PointerRegions::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
  // A window manager that frames windows copies the region onto its frame
  // when it takes the window in, and may miss a change made meanwhile: the
  // region is set again once the window is in its frame and mapped.
  const auto subject = platform::windowTakenIn(
      std::string_view(eventType.constData(), static_cast<std::size_t>(eventType.size())), message);
  if (!subject) return false;
  for (HostWindow* window : windows_) {
    if (window->testAttribute(Qt::WA_WState_Created) && static_cast<std::uintptr_t>(window->winId()) == *subject) {
      apply(window);
    }
  }
  // Returning false lets Qt go on handling the native event.
  return false;
}

void PointerRegions::apply(HostWindow* window) {
  QWindow* handle = window->windowHandle();
  if (handle == nullptr || !window->testAttribute(Qt::WA_WState_Created)) return;
  const double scale = handle->devicePixelRatio();
  // The region is in physical pixels: a 65 by 40 logical window at scale 1.25 gives lround(81.25)
  // = 81 by lround(50) = 50.
  const auto width = static_cast<std::uint32_t>(std::lround(window->width() * scale));
  const auto height = static_cast<std::uint32_t>(std::lround(window->height() * scale));
  // The shape is chosen by label: only the window labelled kBubble gets the bubble region, and any
  // other gets the panel's.
  const bool bubble = window->label() == QString::fromUtf8(kBubble);
  const auto region = bubble ? bubbleInputRegion(width, height, scale) : panelInputRegion(width, height, scale);
  if (!platform::setInputRegion(static_cast<std::uintptr_t>(window->winId()), region)) {
    logError("could not set the pointer region of window '" + window->label().toStdString() + "'");
  }
}

}  // namespace zelvo
