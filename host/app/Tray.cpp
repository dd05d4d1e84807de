/*
 * Builds the tray icon and its menu, whose actions call the command handler, the notification
 * quiet state and the platform's login setting. The tooltip is rebuilt from the unread count and
 * the pause end whenever either changes. Where the desktop has no system tray, the same menu opens
 * on a right click in the chat bubble. The bubble is found by filtering events on it and on every
 * child widget it gains.
 */
#include "Tray.h"

#include <QApplication>
#include <QChildEvent>
#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QPixmap>

#include "CommandHandler.h"
#include "DesktopHost.h"
#include "NotificationQuiet.h"
#include "core/BrotliDecode.h"
#include "core/DocumentTable.h"
#include "core/UnreadTooltip.h"
#include "platform/Platform.h"

namespace zelvo {

QIcon applicationIcon() {
  const DocumentEntry* entry = builtInDocuments().find("/favicon.png");
  // A missing entry or failed decoding yields an empty icon; PNG bytes that fail to load give an
  // icon of a null pixmap.
  if (entry == nullptr) return {};
  const auto bytes = brotliDecode(entry->compressed, entry->size);
  if (!bytes.ok()) return {};
  QPixmap pixmap;
  const auto& png = bytes.value();
  pixmap.loadFromData(QByteArray(png.data(), static_cast<qsizetype>(png.size())), "PNG");
  return QIcon(pixmap);
}

Tray::Tray(DesktopHost& host) : host_(host) {
  auto* open = menu_.addAction(QStringLiteral("Open Chat"));
  open->setObjectName(QStringLiteral("open"));
  menu_.addSeparator();
  auto* bubble = menu_.addAction(QStringLiteral("Show Chat Bubble"));
  bubble->setObjectName(QStringLiteral("bubble"));
  bubble->setCheckable(true);
  // Set before the toggled connection below is made, so this starting state calls no command.
  bubble->setChecked(true);
  auto* autostart = menu_.addAction(QStringLiteral("Launch at Login"));
  autostart->setObjectName(QStringLiteral("autostart"));
  autostart->setCheckable(true);
  // The system's setting at start; unchecked when it cannot be read.
  autostart->setChecked(platform::launchAtLoginEnabled().value_or(false));
  addPauseMenu();
  menu_.addSeparator();
  auto* quit = menu_.addAction(QStringLiteral("Quit Zelvo Chat"));
  quit->setObjectName(QStringLiteral("quit"));

  connect(open, &QAction::triggered, this, [this] {
    if (auto ok = host_.commands().openPanel(); !ok) logError(ok.error());
  });
  connect(bubble, &QAction::toggled, this, [this](bool checked) {
    if (auto ok = host_.commands().applyBubbleEnabled(checked); !ok) logError(ok.error());
  });
  connect(autostart, &QAction::toggled, this, [](bool checked) {
    // The check mark keeps the clicked state even when the change fails.
    if (auto ok = platform::setLaunchAtLogin(checked); !ok) logError(ok.error());
  });
  // qApp is the context here because the lambda uses nothing of this tray.
  connect(quit, &QAction::triggered, qApp, [] { QApplication::exit(0); });

  icon_.setIcon(applicationIcon());
  icon_.setToolTip(QString::fromStdString(tooltipText()));
  icon_.setContextMenu(&menu_);
  connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // A left click toggles the panel; the right button only opens the menu.
    if (reason != QSystemTrayIcon::Trigger) return;
    if (auto ok = host_.commands().togglePanel(); !ok) logError(ok.error());
  });
  icon_.show();
  // The icon is shown even without a tray; eventFilter then offers the menu on the bubble instead.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    logError("no system tray on this desktop: right-click the chat bubble for the menu");
  }
}

void Tray::addPauseMenu() {
  NotificationQuiet& quiet = host_.notificationQuiet();
  QMenu* pause = menu_.addMenu(QStringLiteral("Pause notifications"));
  pause->setObjectName(QStringLiteral("pause"));
  // add is generic in chosen so each item takes its own lambda; pause is the connection's context,
  // so the connections end with the submenu.
  const auto add = [pause](const char* name, const QString& text, auto chosen) {
    auto* action = pause->addAction(text);
    action->setObjectName(QString::fromUtf8(name));
    connect(action, &QAction::triggered, pause, chosen);
    return action;
  };
  add("pause-30", QStringLiteral("For 30 minutes"), [&quiet] { quiet.pauseForMinutes(30); });
  add("pause-60", QStringLiteral("For 1 hour"), [&quiet] { quiet.pauseForMinutes(60); });
  add("pause-morning", QStringLiteral("Until tomorrow morning (9:00)"), [&quiet] { quiet.pauseUntilMorning(); });
  pause->addSeparator();
  QAction* resume = add("resume", QStringLiteral("Resume notifications"), [&quiet] { quiet.resume(); });
  // Offered only while paused; the end time shows where the tray shows tooltips.
  const auto follow = [this, resume, &quiet] {
    resume->setEnabled(quiet.pausedUntil().has_value());
    icon_.setToolTip(QString::fromStdString(tooltipText()));
  };
  // follow runs on each changed signal, so the Resume item and the tooltip's pause line move
  // together.
  connect(&quiet, &NotificationQuiet::changed, this, follow);
  // The current state is applied once here; follow runs only when changed is emitted.
  resume->setEnabled(quiet.pausedUntil().has_value());
}

std::string Tray::tooltipText() const {
  std::string text = unreadTooltip(unread_);
  if (const auto until = host_.notificationQuiet().pausedUntil()) {
    // pausedUntil is in milliseconds since the epoch; only the local time of day is shown, in the
    // system's short format, so a pause to tomorrow's 9:00 shows no day.
    const QString end = QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(*until).time(), QLocale::ShortFormat);
    text += "\nNotifications paused until " + end.toStdString();
  }
  return text;
}

void Tray::offerMenuOn(QWidget* bubble) { watch(bubble); }

void Tray::watch(QObject* widget) {
  // The web view takes the pointer in a child widget it creates as it
  // renders, so its children are watched as they come.
  widget->installEventFilter(this);
  // Children present now are watched here; later ones arrive through ChildAdded in eventFilter.
  for (QObject* child : widget->children()) {
    if (child->isWidgetType()) watch(child);
  }
}

bool Tray::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    // ChildAdded reaches this filter only from an object already watched, so the recursion follows
    // each new level of widgets as it appears.
    if (child->isWidgetType()) watch(child);
  } else if (event->type() == QEvent::MouseButtonPress && !QSystemTrayIcon::isSystemTrayAvailable()) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::RightButton) {
      menu_.popup(press->globalPosition().toPoint());
      // Consuming the press keeps the web view from handling the same right click.
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void Tray::showUnread(std::uint32_t count) {
  unread_ = count;
  // Refreshes the tooltip at once, keeping any pause line.
  icon_.setToolTip(QString::fromStdString(tooltipText()));
}

}  // namespace zelvo
