#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/AppIdentity.h"
#include "core/NotificationText.h"
#include "platform/Platform.h"

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus.
namespace zelvo::platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action the service invokes when the notification itself is clicked.
const QString kDefaultAction = QStringLiteral("default");

QString qstring(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The shown notifications that can still be clicked, by the service's id.
// The service's signals reach every client on the bus; only our ids count.
class NotificationActions : public QObject {
  Q_OBJECT
 public:
  static NotificationActions& instance() {
    static NotificationActions actions;
    return actions;
  }

  void listen(QDBusConnection& bus) {
    if (listening_) return;
    listening_ =
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(actionInvoked(uint, QString))) &&
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
  }

  void add(unsigned int id, std::function<void()> activated) { pending_[id] = std::move(activated); }

 public slots:
  void actionInvoked(uint id, const QString& action) {
    const auto it = pending_.find(id);
    if (it == pending_.end() || action != kDefaultAction) return;
    // Copied out first: the callback may show another notification.
    const std::function<void()> activated = it->second;
    if (activated) activated();
  }

  void closed(uint id, uint /*reason*/) { pending_.erase(id); }

 private:
  bool listening_ = false;
  std::map<unsigned int, std::function<void()>> pending_;
};

}  // namespace

NotificationPermission notificationPermission() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return NotificationPermission::Denied;
  // A running service, or one the bus starts on the first call.
  if (bus.interface()->isServiceRegistered(kService).value()) return NotificationPermission::Granted;
  const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
  if (activatable.isValid() && activatable.value().contains(kService)) return NotificationPermission::Granted;
  return NotificationPermission::Denied;
}

namespace {

void notify(QDBusConnection bus, const std::string& title, const std::string& body, std::function<void()> activated,
            std::function<void(Result<bool>)> done) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), qstring(kAppIdentifier));
  call << qstring(kProductName)  // app_name
       << 0U                     // replaces_id: a new notification
       << QString()              // app_icon
       << QString::fromStdString(title) << QString::fromStdString(body)
       << QStringList{kDefaultAction, QStringLiteral("Open")}  // actions: key, label
       << hints << -1;                                         // expire_timeout: the server's default
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [done = std::move(done), activated = std::move(activated)](QDBusPendingCallWatcher* finished) {
                     const QDBusPendingReply<unsigned int> reply = *finished;
                     finished->deleteLater();
                     if (reply.isError()) {
                       done(Failure{reply.error().message().toStdString()});
                       return;
                     }
                     if (activated) NotificationActions::instance().add(reply.value(), activated);
                     done(true);
                   });
}

}  // namespace

void showNotification(const std::string& title, const std::string& body, std::function<void()> activated,
                      std::function<void(Result<bool>)> done) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    done(Failure{"no notification service: the session bus cannot be reached"});
    return;
  }
  NotificationActions::instance().listen(bus);
  // Asked every time: the service on the bus can be replaced by another
  // while the host runs. The summary is plain text to every service; the body
  // is escaped where it is read as markup, and where the answer is missing.
  const QDBusMessage ask =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask));
  QObject::connect(
      watcher, &QDBusPendingCallWatcher::finished, watcher,
      [bus, title, body, activated = std::move(activated), done = std::move(done)](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<QStringList> reply = *finished;
        finished->deleteLater();
        bool readsMarkup = true;
        if (!reply.isError()) {
          std::vector<std::string> capabilities;
          for (const QString& capability : reply.value()) capabilities.push_back(capability.toStdString());
          readsMarkup = readsBodyMarkup(capabilities);
        }
        notify(bus, title, notificationBody(body, readsMarkup), activated, done);
      });
}

}  // namespace zelvo::platform

#include "FreedesktopNotifications.moc"
