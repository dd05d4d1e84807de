#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "core/AppIdentity.h"
#include "platform/Platform.h"

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus.
namespace zelvo::platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QString qstring(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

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

void showNotification(const std::string& title, const std::string& body, std::function<void(Result<bool>)> done) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    done(Failure{"no notification service: the session bus cannot be reached"});
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), qstring(kAppIdentifier));
  call << qstring(kProductName)  // app_name
       << 0U                     // replaces_id: a new notification
       << QString()              // app_icon
       << QString::fromStdString(title) << QString::fromStdString(body) << QStringList()  // actions
       << hints << -1;  // expire_timeout: the server's default
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                     const QDBusPendingReply<unsigned int> reply = *finished;
                     finished->deleteLater();
                     if (reply.isError()) {
                       done(Failure{reply.error().message().toStdString()});
                     } else {
                       done(true);
                     }
                   });
}

}  // namespace zelvo::platform
