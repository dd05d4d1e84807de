#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QVariantMap>

#include <utility>

#include "platform/Platform.h"

// Whether an assistive technology is active, as the accessibility bus's
// launcher announces it on the session bus: org.a11y.Status, whose
// ScreenReaderEnabled a screen reader sets and whose IsEnabled the desktop's
// accessibility switch sets.
namespace zelvo::platform {
namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kScreenReader = QStringLiteral("ScreenReaderEnabled");
const QString kEnabled = QStringLiteral("IsEnabled");

class A11yStatus : public QObject {
  Q_OBJECT
 public:
  A11yStatus(QDBusConnection bus, std::function<void(bool)> changed, QObject* parent)
      : QObject(parent), bus_(std::move(bus)), changed_(std::move(changed)) {
    auto* watcher = new QDBusServiceWatcher(
        kService, bus_, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &A11yStatus::read);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
      screenReader_ = enabled_ = false;
      report();
    });
    read();
  }

  bool listen() {
    return bus_.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), {kStatus}, QString(), this,
                        SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
  }

 public slots:
  void propertiesChanged(const QString& /*interface*/, const QVariantMap& values, const QStringList& invalidated) {
    if (values.contains(kScreenReader)) screenReader_ = values.value(kScreenReader).toBool();
    if (values.contains(kEnabled)) enabled_ = values.value(kEnabled).toBool();
    if (!invalidated.isEmpty()) return read();
    report();
  }

 private:
  void read() {
    // Asked without starting the launcher: a desktop without one has no
    // assistive technology to serve.
    QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("GetAll"));
    ask.setArguments({kStatus});
    ask.setAutoStartService(false);
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
      call->deleteLater();
      const QDBusPendingReply<QVariantMap> reply = *call;
      if (reply.isError()) return;
      propertiesChanged(kStatus, reply.value(), {});
    });
  }

  void report() {
    const bool active = screenReader_ || enabled_;
    if (reported_ && active == active_) return;
    reported_ = true;
    active_ = active;
    changed_(active);
  }

  QDBusConnection bus_;
  std::function<void(bool)> changed_;
  bool screenReader_ = false;
  bool enabled_ = false;
  bool reported_ = false;
  bool active_ = false;
};

}  // namespace

Result<bool> watchAssistiveTechnology(std::function<void(bool)> changed) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return Failure{"no session bus: " + bus.lastError().message().toStdString()};
  // Kept by the application for its whole run, as the bus keeps the match.
  auto* status = new A11yStatus(bus, std::move(changed), QCoreApplication::instance());
  if (!status->listen()) {
    const std::string reason = bus.lastError().message().toStdString();
    delete status;
    return Failure{"the accessibility status cannot be heard: " + reason};
  }
  return true;
}

}  // namespace zelvo::platform

#include "AtSpiStatus.moc"
