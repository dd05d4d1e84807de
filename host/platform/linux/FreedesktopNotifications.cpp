#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <deque>
#include <map>
#include <optional>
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
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// The action the service invokes when the notification itself is clicked.
const QString kDefaultAction = QStringLiteral("default");
// The action a service with the "inline-reply" capability shows as a text field.
const QString kReplyAction = QStringLiteral("inline-reply");

QString qstring(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// What the service announces, as far as notifications are shaped by it.
struct Capabilities {
  bool readsMarkup = true;  // also when the service does not answer
  bool inlineReply = false;
};

// Every request to the service, one at a time in order: a notification
// replacing its conversation's earlier one needs that one's id, which comes
// with the earlier call's answer.
struct Request {
  NotificationContent content;
  NotificationHandlers handlers;
  std::function<void(Result<bool>)> done;
  bool withdraw = false;
};

// The shown notifications, by the service's id, and the ids of the tagged
// ones. The service's signals reach every client on the bus; only our ids count.
class NotificationCentre : public QObject {
  Q_OBJECT
 public:
  static NotificationCentre& instance() {
    static NotificationCentre centre;
    return centre;
  }

  void enqueue(Request request) {
    queue_.push_back(std::move(request));
    if (!busy_) next();
  }

 public slots:
  void actionInvoked(uint id, const QString& action) {
    const auto it = shown_.find(id);
    if (it == shown_.end() || action != kDefaultAction) return;
    // Copied out first: the callback may show another notification.
    const auto activated = it->second.handlers.activated;
    const std::string token = it->second.activationToken;
    if (activated) activated(token);
  }

  // Sent before the action by services that support window activation.
  void activationToken(uint id, const QString& token) {
    const auto it = shown_.find(id);
    if (it != shown_.end()) it->second.activationToken = token.toStdString();
  }

  void replied(uint id, const QString& text) {
    const auto it = shown_.find(id);
    if (it == shown_.end()) return;
    const auto reply = it->second.handlers.replied;
    if (reply) reply(text.toStdString());
  }

  void closed(uint id, uint /*reason*/) {
    const auto it = shown_.find(id);
    if (it == shown_.end()) return;
    if (!it->second.tag.empty()) {
      const auto tagged = tagged_.find(it->second.tag);
      if (tagged != tagged_.end() && tagged->second == id) tagged_.erase(tagged);
    }
    shown_.erase(it);
  }

 private:
  struct Shown {
    std::string tag;
    NotificationHandlers handlers;
    std::string activationToken;
  };

  void listen(QDBusConnection& bus) {
    if (!owners_) {
      // The capabilities belong to the service's owner: forgotten when another takes the name.
      owners_ = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
      connect(owners_, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { forget(); });
    }
    if (listening_) return;
    listening_ =
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(actionInvoked(uint, QString))) &&
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActivationToken"), this,
                    SLOT(activationToken(uint, QString))) &&
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationReplied"), this,
                    SLOT(replied(uint, QString))) &&
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
  }

  void next() {
    if (queue_.empty()) {
      busy_ = false;
      return;
    }
    busy_ = true;
    Request request = std::move(queue_.front());
    queue_.pop_front();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
      finish(request, Failure{"no notification service: the session bus cannot be reached"});
      return;
    }
    listen(bus);
    if (request.withdraw) {
      withdraw(bus, std::move(request));
    } else {
      ask(bus, std::move(request));
    }
  }

  void finish(Request& request, Result<bool> outcome) {
    if (request.done) request.done(std::move(outcome));
    next();
  }

  void withdraw(QDBusConnection& bus, Request request) {
    const auto it = tagged_.find(request.content.tag);
    if (it == tagged_.end()) {
      finish(request, true);
      return;
    }
    const uint id = it->second;
    tagged_.erase(it);
    shown_.erase(id);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << id;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request = std::move(request)](QDBusPendingCallWatcher* finished) mutable {
              const QDBusPendingReply<> reply = *finished;
              finished->deleteLater();
              finish(request, reply.isError() ? Result<bool>(Failure{reply.error().message().toStdString()})
                                              : Result<bool>(true));
            });
  }

  void forget() {
    capabilities_.reset();
    ++owner_;
  }

  // Asked once per owner of the service, and again after a call to it fails.
  void ask(QDBusConnection& bus, Request request) {
    if (capabilities_) {
      notify(bus, std::move(request), *capabilities_);
      return;
    }
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, bus, owner = owner_, request = std::move(request)](QDBusPendingCallWatcher* finished) mutable {
              const QDBusPendingReply<QStringList> reply = *finished;
              finished->deleteLater();
              Capabilities capabilities;
              if (!reply.isError()) {
                std::vector<std::string> names;
                for (const QString& name : reply.value()) names.push_back(name.toStdString());
                capabilities.readsMarkup = readsBodyMarkup(names);
                capabilities.inlineReply = reply.value().contains(kReplyAction);
                // An answer from an owner that has since left is used once, not kept.
                if (owner == owner_) capabilities_ = capabilities;
              }
              notify(bus, std::move(request), capabilities);
            });
  }

  // The summary is plain text to every service; the body is escaped where it
  // is read as markup.
  void notify(QDBusConnection bus, Request request, const Capabilities& capabilities) {
    const NotificationContent& content = request.content;
    const auto tagged = content.tag.empty() ? tagged_.end() : tagged_.find(content.tag);
    const uint replaces = tagged == tagged_.end() ? 0U : tagged->second;
    QStringList actions{kDefaultAction, QStringLiteral("Open")};
    if (capabilities.inlineReply && request.handlers.replied) actions << kReplyAction << QStringLiteral("Reply");
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), qstring(kAppIdentifier));
    if (!content.category.empty()) hints.insert(QStringLiteral("category"), qstring(content.category));
    if (!content.imagePath.empty()) hints.insert(QStringLiteral("image-path"), qstring(content.imagePath));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << qstring(kProductName)    // app_name
         << replaces                 // replaces_id: 0 for a new notification
         << qstring(kAppIdentifier)  // app_icon: the installed icon's name
         << qstring(content.title) << qstring(notificationBody(content.body, capabilities.readsMarkup)) << actions
         << hints << -1;  // expire_timeout: the server's default
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request = std::move(request)](QDBusPendingCallWatcher* finished) mutable {
              const QDBusPendingReply<unsigned int> reply = *finished;
              finished->deleteLater();
              if (reply.isError()) {
                forget();
                finish(request, Failure{reply.error().message().toStdString()});
                return;
              }
              const uint id = reply.value();
              const std::string& tag = request.content.tag;
              if (!tag.empty()) {
                // A service may answer a replacement with a new id.
                if (const auto old = tagged_.find(tag); old != tagged_.end() && old->second != id) {
                  shown_.erase(old->second);
                }
                tagged_[tag] = id;
              }
              shown_[id] = Shown{tag, request.handlers, {}};
              finish(request, true);
            });
  }

  bool listening_ = false;
  bool busy_ = false;
  QDBusServiceWatcher* owners_ = nullptr;
  std::optional<Capabilities> capabilities_;
  unsigned owner_ = 0;  // counts the service's owners, to drop answers from a former one
  std::deque<Request> queue_;
  std::map<unsigned int, Shown> shown_;
  std::map<std::string, unsigned int> tagged_;
};

// The service's Inhibited property (its do-not-disturb), read at the start,
// again whenever another service takes the name, and followed through
// PropertiesChanged.
class InhibitedWatch : public QObject {
  Q_OBJECT
 public:
  InhibitedWatch(QDBusConnection bus, std::function<void(bool)> changed)
      : QObject(QCoreApplication::instance()),
        bus_(std::move(bus)),
        changed_(std::move(changed)),
        owners_(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this) {
    connect(&owners_, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { read(); });
  }

  bool start() {
    if (!bus_.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)))) {
      return false;
    }
    read();
    return true;
  }

 public slots:
  void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated) {
    if (interface != kInterface) return;
    if (changed.contains(QStringLiteral("Inhibited"))) {
      tell(changed.value(QStringLiteral("Inhibited")).toBool());
    } else if (invalidated.contains(QStringLiteral("Inhibited"))) {
      read();
    }
  }

 private:
  void read() {
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    get << kInterface << QStringLiteral("Inhibited");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
      const QDBusPendingReply<QDBusVariant> reply = *finished;
      finished->deleteLater();
      // A service without the property (or none at all) does not hold notifications back.
      tell(!reply.isError() && reply.value().variant().toBool());
    });
  }

  void tell(bool inhibited) {
    if (known_ && inhibited == inhibited_) return;
    known_ = true;
    inhibited_ = inhibited;
    changed_(inhibited);
  }

  QDBusConnection bus_;
  std::function<void(bool)> changed_;
  QDBusServiceWatcher owners_;
  bool known_ = false;
  bool inhibited_ = false;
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

void showNotification(const NotificationContent& content, NotificationHandlers handlers,
                      std::function<void(Result<bool>)> done) {
  NotificationCentre::instance().enqueue(Request{content, std::move(handlers), std::move(done)});
}

void showNotification(const std::string& title, const std::string& body, std::function<void()> activated,
                      std::function<void(Result<bool>)> done) {
  NotificationHandlers handlers;
  if (activated) handlers.activated = [activated = std::move(activated)](const std::string&) { activated(); };
  NotificationContent content;
  content.title = title;
  content.body = body;
  showNotification(content, std::move(handlers), std::move(done));
}

void withdrawNotification(const std::string& tag) {
  if (tag.empty()) return;
  NotificationContent content;
  content.tag = tag;
  NotificationCentre::instance().enqueue(Request{std::move(content), {}, {}, true});
}

Result<bool> watchNotificationsInhibited(std::function<void(bool)> changed) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return Failure{"no session bus"};
  // Kept by the application for its whole run, as the bus keeps the match.
  auto* watch = new InhibitedWatch(bus, std::move(changed));
  if (!watch->start()) {
    delete watch;
    return Failure{"the notification service's properties cannot be heard"};
  }
  return true;
}

}  // namespace zelvo::platform

#include "FreedesktopNotifications.moc"
