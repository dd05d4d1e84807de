#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QObject>

#include <utility>

#include "platform/Platform.h"

// Sleep and wake-up as logind announces them on the system bus.
namespace zelvo::platform {
namespace {

class PrepareForSleep : public QObject {
  Q_OBJECT
 public:
  PrepareForSleep(std::function<void(bool)> changed, QObject* parent) : QObject(parent), changed_(std::move(changed)) {}

 public slots:
  void prepareForSleep(bool start) { changed_(start); }

 private:
  std::function<void(bool)> changed_;
};

}  // namespace

Result<bool> watchSleep(std::function<void(bool)> changed) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return Failure{"no system bus: " + bus.lastError().message().toStdString()};
  // Kept by the application for its whole run, as the bus keeps the match.
  auto* receiver = new PrepareForSleep(std::move(changed), QCoreApplication::instance());
  if (!bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                   QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), receiver,
                   SLOT(prepareForSleep(bool)))) {
    delete receiver;
    return Failure{"logind's sleep signal cannot be heard: " + bus.lastError().message().toStdString()};
  }
  return true;
}

}  // namespace zelvo::platform

#include "LogindSleep.moc"
