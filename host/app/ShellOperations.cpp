/*
 * Dispatches operations a document calls by name to handlers in two lookup tables, each built once
 * on first use. Asynchronous operations, which show notifications, get the reply callback and
 * answer later from the platform's completion. The rest return a Result that becomes one reply
 * straight away, after the calling window is found by its label. A name found in neither table
 * fails with a "not supported" message. Missing arguments become an empty object, as do
 * asynchronous arguments that are not an object.
 */
#include "ShellOperations.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QWindow>

#include <functional>
#include <map>
#include <utility>

#include "CommandHandler.h"
#include "DesktopHost.h"
#include "HostWindow.h"
#include "NotificationQuiet.h"
#include "Tray.h"
#include "WindowSet.h"
#include "core/AppIdentity.h"
#include "platform/Platform.h"

namespace zelvo {
namespace {

using nlohmann::json;
using Operation = std::function<Result<json>(DesktopHost&, HostWindow&, const json&)>;
// Operations that answer later, from the event loop.
using AsyncOperation = std::function<void(DesktopHost&, const json&, const CommandReply&)>;

// Any permission other than Granted reads as "denied".
std::string permissionText(platform::NotificationPermission permission) {
  return permission == platform::NotificationPermission::Granted ? "granted" : "denied";
}

// A notification's title and body, given flat ({title, body}) or inside `options`.
const json& notificationOptions(const json& args) {
  // An "options" that is present but not an object is ignored: {"options": "x", "title": "T"}
  // reads the title from the flat arguments.
  return args.contains("options") && args.at("options").is_object() ? args.at("options") : args;
}

// The title is required; a body that is missing or not a string becomes empty, so {"title": "Hi",
// "body": 5} gives ("Hi", "").
Result<std::pair<std::string, std::string>> notificationTexts(const json& args, const std::string& operation) {
  const json& options = notificationOptions(args);
  if (!options.contains("title") || !options.at("title").is_string()) {
    return Failure{"operation " + operation + " needs a string title"};
  }
  std::string body;
  if (options.contains("body") && options.at("body").is_string()) body = options.at("body").get<std::string>();
  return std::pair{options.at("title").get<std::string>(), body};
}

// A missing or non-string option reads as an empty string, which the notification code treats as
// not given.
std::string stringOption(const json& options, const char* key) {
  return options.contains(key) && options.at(key).is_string() ? options.at(key).get<std::string>() : std::string();
}

// A clicked notification opens the panel; the panel hears `notification:action`
// first, with the `extra` object the notification was shown with. One with a
// `tag` (a conversation) replaces the one shown before with that tag, and
// offers an inline reply, which the panel hears as `notification:reply`.
// While notifications keep quiet (paused, or the desktop's do-not-disturb)
// nothing is shown, nor kept to be shown later.
void showNotificationOperation(DesktopHost& host, const json& args, const CommandReply& reply,
                               const std::string& operation) {
  // Texts are checked before the quiet state, so a malformed call fails even while notifications
  // keep quiet.
  auto texts = notificationTexts(args, operation);
  if (!texts) {
    reply(Failure{texts.error()});
    return;
  }
  if (host.notificationQuiet().quiet()) {
    // Quiet is not an error: the call answers false, where a shown notification answers true.
    reply(Answer(false));
    return;
  }
  const json& options = notificationOptions(args);
  // extra is captured by value in the handlers, so a later click sends the object as it was when
  // the notification was shown.
  json extra = options.contains("extra") && options.at("extra").is_object() ? options.at("extra") : json::object();
  const QString panel = QString::fromUtf8(kPanel);
  platform::NotificationHandlers handlers;
  // The handlers hold host by reference, so the host must outlive any click or reply on the
  // notification.
  handlers.activated = [&host, panel, extra](const std::string& activationToken) {
    if (auto sent = host.sendEvent(panel, QStringLiteral("notification:action"), {{"extra", extra}}); !sent) {
      logError(sent.error());
    }
    if (auto opened = host.commands().openPanel(activationToken); !opened) logError(opened.error());
  };
  platform::NotificationContent content{texts.value().first, texts.value().second, stringOption(options, "tag"),
                                        stringOption(options, "category"), stringOption(options, "imagePath")};
  // Only a tagged notification gets a reply handler; without a tag no inline reply is wired up.
  if (!content.tag.empty()) {
    handlers.replied = [&host, panel, extra](const std::string& text) {
      if (auto sent = host.sendEvent(panel, QStringLiteral("notification:reply"), {{"extra", extra}, {"text", text}});
          !sent) {
        logError(sent.error());
      }
    };
  }
  // The reply callback is copied into the completion, which may run after this function has
  // returned; a platform failure becomes a Failure answer.
  platform::showNotification(content, std::move(handlers), [reply](const Result<bool>& shown) {
    if (!shown) {
      reply(Failure{shown.error()});
    } else {
      reply(Answer(true));
    }
  });
}

// Names here are looked up before the synchronous table, and their handlers get no window: showing
// a notification does not depend on the caller's window.
const std::map<std::string, AsyncOperation>& asyncOperations() {
  static const std::map<std::string, AsyncOperation> table{
      {"notification.notify",
       [](DesktopHost& host, const json& args, const CommandReply& reply) {
         showNotificationOperation(host, args, reply, "notification.notify");
       }},
      {"notification.show",
       [](DesktopHost& host, const json& args, const CommandReply& reply) {
         showNotificationOperation(host, args, reply, "notification.show");
       }},
  };
  return table;
}

// Also fails when args is not an object, so a synchronous operation given an array or a string
// gets the same "needs a string" message.
Result<std::string> stringArgument(const json& args, const char* key, const std::string& operation) {
  if (!args.is_object() || !args.contains(key) || !args.at(key).is_string()) {
    return Failure{"operation " + operation + " needs a string " + key};
  }
  return args.at(key).get<std::string>();
}

json pointJson(Point p) { return {{"x", p.x}, {"y", p.y}}; }
json sizeJson(Size s) { return {{"width", s.width}, {"height", s.height}}; }

// A missing payload is sent as JSON null; success answers null.
Result<json> emitTo(DesktopHost& host, const QString& target, const json& args) {
  auto event = stringArgument(args, "event", "event.emit");
  if (!event) return Failure{event.error()};
  const json payload = args.contains("payload") ? args.at("payload") : json(nullptr);
  auto sent = host.sendEvent(target, QString::fromStdString(event.value()), payload);
  if (!sent) return Failure{sent.error()};
  return nullptr;
}

const std::map<std::string, Operation>& operations() {
  static const std::map<std::string, Operation> table{
      {"app.version", [](DesktopHost&, HostWindow&, const json&) -> Result<json> { return std::string(kVersion); }},
      {"app.identifier",
       [](DesktopHost&, HostWindow&, const json&) -> Result<json> { return std::string(kAppIdentifier); }},
      {"app.shell_version",
       [](DesktopHost&, HostWindow&, const json&) -> Result<json> { return std::string(qVersion()); }},
      {"app.supports_multiple_windows", [](DesktopHost&, HostWindow&, const json&) -> Result<json> { return true; }},
      // Listening happens inside the bridge; the host keeps no listener list.
      {"event.listen", [](DesktopHost&, HostWindow&, const json&) -> Result<json> { return nullptr; }},
      {"event.unlisten", [](DesktopHost&, HostWindow&, const json&) -> Result<json> { return nullptr; }},
      {"event.emit",
       [](DesktopHost& host, HostWindow&, const json& args) -> Result<json> {
         // Sends to every window in windowSet's order and stops at the first failure, so earlier
         // windows may already have the event when an error is returned.
         for (const auto& config : windowSet()) {
           if (auto ok = emitTo(host, QString::fromUtf8(config.label), args); !ok) return ok;
         }
         return nullptr;
       }},
      {"event.emit_to",
       [](DesktopHost& host, HostWindow&, const json& args) -> Result<json> {
         auto target = stringArgument(args, "target", "event.emit_to");
         if (!target) return Failure{target.error()};
         return emitTo(host, QString::fromStdString(target.value()), args);
       }},
      {"opener.open_url",
       [](DesktopHost&, HostWindow&, const json& args) -> Result<json> {
         auto text = stringArgument(args, "url", "opener.open_url");
         if (!text) return Failure{text.error()};
         const QUrl url(QString::fromStdString(text.value()), QUrl::StrictMode);
         // Only web and mail addresses: never a local program or file.
         const QString scheme = url.scheme();
         if (!url.isValid() || (scheme != "http" && scheme != "https" && scheme != "mailto")) {
           return Failure{"only web addresses can be opened"};
         }
         if (!QDesktopServices::openUrl(url)) return Failure{"no browser could open " + text.value()};
         return nullptr;
       }},
      {"opener.reveal_item",
       [](DesktopHost&, HostWindow&, const json& args) -> Result<json> {
         auto path = stringArgument(args, "path", "opener.reveal_item");
         if (!path) return Failure{path.error()};
         const QFileInfo info(QString::fromStdString(path.value()));
         // Relative paths are refused as well as missing ones.
         if (!info.isAbsolute() || !info.exists()) return Failure{"no such file: " + path.value()};
         // Opens the folder holding the item, not the item: "/data/notes.txt" opens "/data".
         if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()))) {
           return Failure{"no file manager could show " + path.value()};
         }
         return nullptr;
       }},
      {"window.start_dragging",
       [](DesktopHost&, HostWindow& window, const json&) -> Result<json> {
         QWindow* handle = window.windowHandle();
         // Fails both for a window without a native handle and when startSystemMove reports that
         // the window system did not start a move.
         if (handle == nullptr || !handle->startSystemMove()) return Failure{"the window cannot be dragged now"};
         return nullptr;
       }},
      {"window.get_all",
       [](DesktopHost&, HostWindow&, const json&) -> Result<json> {
         json labels = json::array();
         // Lists every label from windowSet, whether or not that window is shown.
         for (const auto& config : windowSet()) labels.push_back(config.label);
         return labels;
       }},
      {"window.is_visible", [](DesktopHost&, HostWindow& w, const json&) -> Result<json> { return w.isVisible(); }},
      {"window.is_focused",
       [](DesktopHost&, HostWindow& w, const json&) -> Result<json> { return w.isActiveWindow(); }},
      {"window.scale_factor",
       [](DesktopHost&, HostWindow& w, const json&) -> Result<json> { return scaleOf(w.currentScreen()); }},
      {"window.outer_position",
       [](DesktopHost&, HostWindow& w, const json&) -> Result<json> { return pointJson(w.physicalPosition()); }},
      {"window.inner_position",
       [](DesktopHost&, HostWindow& w, const json&) -> Result<json> { return pointJson(w.physicalPosition()); }},
      {"window.outer_size",
       [](DesktopHost&, HostWindow& w, const json&) -> Result<json> { return sizeJson(w.physicalSize()); }},
      {"window.inner_size",
       [](DesktopHost&, HostWindow& w, const json&) -> Result<json> { return sizeJson(w.physicalSize()); }},
      {"window.title",
       [](DesktopHost&, HostWindow& w, const json&) -> Result<json> { return w.windowTitle().toStdString(); }},
      {"window.cursor_position",
       [](DesktopHost&, HostWindow& w, const json&) -> Result<json> {
         // QCursor::pos is in logical desktop coordinates; scaling by the calling window's screen
         // gives physical ones, so (100, 50) on a scale-2 screen answers (200, 100).
         const QPoint p = QCursor::pos();
         const double s = scaleOf(w.currentScreen());
         return json{{"x", p.x() * s}, {"y", p.y() * s}};
       }},
      // Desktop notifications: granted while the system's notification service can be reached.
      // Takes a tagged notification (a conversation's) off the screen.
      {"notification.remove_active",
       [](DesktopHost&, HostWindow&, const json& args) -> Result<json> {
         auto tag = stringArgument(args, "tag", "notification.remove_active");
         if (!tag) return Failure{tag.error()};
         // Gives nothing back: the call answers null whether or not a notification with that tag
         // was showing.
         platform::withdrawNotification(tag.value());
         return nullptr;
       }},
      {"notification.permission_state",
       [](DesktopHost&, HostWindow&, const json&) -> Result<json> {
         return permissionText(platform::notificationPermission());
       }},
      {"notification.request_permission",
       [](DesktopHost&, HostWindow&, const json&) -> Result<json> {
         // Asks the user nothing: it answers with the current state, as permission_state does.
         return permissionText(platform::notificationPermission());
       }},
      {"notification.is_permission_granted",
       [](DesktopHost&, HostWindow&, const json&) -> Result<json> {
         return platform::notificationPermission() == platform::NotificationPermission::Granted;
       }},
      {"tray.get_by_id",
       [](DesktopHost& host, HostWindow&, const json& args) -> Result<json> {
         auto id = stringArgument(args, "id", "tray.get_by_id");
         if (!id) return Failure{id.error()};
         // Only the tray id "main" exists; any other id, or no tray at all, answers null rather
         // than an error.
         if (id.value() != "main" || host.tray() == nullptr) return nullptr;
         return json{{"id", "main"}, {"tooltip", host.tray()->tooltip()}};
       }},
      // No window can be maximized, so the toggle has nothing to do.
      {"window.internal_toggle_maximize",
       [](DesktopHost&, HostWindow&, const json&) -> Result<json> { return nullptr; }},
  };
  return table;
}

}  // namespace

void runShellOperation(DesktopHost& host, const CommandCall& call, const CommandReply& reply) {
  const std::string name = call.name.toStdString();
  // A payload that holds something other than JSON leaves args null, and handlers then get an
  // empty object.
  const auto* args = std::get_if<json>(&call.payload);
  if (const auto later = asyncOperations().find(name); later != asyncOperations().end()) {
    // Asynchronous handlers always get an object, so notificationOptions and the option readers
    // always look up keys of an object.
    later->second(host, args != nullptr && args->is_object() ? *args : json::object(), reply);
    return;
  }
  const auto it = operations().find(name);
  if (it == operations().end()) {
    reply(Failure{"operation " + name + " is not supported by this shell"});
    return;
  }
  // The window is looked up only for synchronous operations; an unknown label fails the call
  // before the handler runs.
  auto window = host.window(call.label);
  if (!window) {
    reply(Failure{window.error()});
    return;
  }
  // toAnswer turns the handler's Result, value or failure, into the single reply.
  reply(toAnswer(it->second(host, *window.value(), args != nullptr ? *args : json::object())));
}

}  // namespace zelvo
