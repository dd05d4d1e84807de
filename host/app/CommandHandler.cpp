#include "CommandHandler.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QTemporaryFile>
#include <QThreadPool>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "DesktopHost.h"
#include "HostWindow.h"
#include "NotificationQuiet.h"
#include "ShellOperations.h"
#include "Tray.h"
#include "WindowSet.h"
#include "core/CommandCatalogue.h"
#include "core/DownloadSave.h"
#include "core/PanelGeometry.h"
#include "core/PanelSizeFile.h"
#include "core/ShellPermissions.h"
#include "platform/Platform.h"

namespace zelvo {
namespace {

const QString kPanelLabel = QString::fromUtf8(kPanel);
const QString kBubbleLabel = QString::fromUtf8(kBubble);
const QString kMonitorLabel = QString::fromUtf8(kMonitor);

Result<QScreen*> screenOf(const HostWindow* window) {
  if (QScreen* screen = window->currentScreen()) return screen;
  return Failure{"no monitor found"};
}

// Header names are matched without regard to case, as in HTTP.
std::optional<std::string> header(const BytesPayload& payload, std::string_view name) {
  for (const auto& [key, value] : payload.headers) {
    if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace

CommandHandler::CommandHandler(DesktopHost& host) : host_(host) {}

void CommandHandler::dispatch(CommandCall call, const CommandReply& reply) {
  const std::string name = call.name.toStdString();
  if (name.find('.') != std::string::npos) {
    if (!isPermittedShellOperation(name)) {
      reply(Failure{"operation " + name + " is not permitted"});
      return;
    }
    runShellOperation(host_, call, reply);
    return;
  }
  const auto command = findCommand(name);
  if (!command) {
    reply(Failure{"command " + name + " not found"});
    return;
  }
  auto args = decodeArguments(*command, call.payload);
  if (!args) {
    reply(Failure{args.error()});
    return;
  }
  if (command->takesBytes) {
    saveDownload(std::move(call), reply);  // answers from a background task
    return;
  }
  reply(run(call, args.value()));
}

Result<Answer> CommandHandler::run(const CommandCall& call, const nlohmann::json& args) {
  const std::string name = call.name.toStdString();
  if (name == "toggle_panel") return toAnswer(togglePanel());
  if (name == "hide_panel") return toAnswer(hidePanel());
  if (name == "dock_bubble") return toAnswer(dockBubble());
  if (name == "set_panel_expanded") return toAnswer(setPanelExpanded(args.at("expanded").get<bool>()));
  // Read by a page loaded into a shown panel, which hears no opening.
  if (name == "panel_expanded") return Answer(host_.panelState().expanded.load());
  if (name == "resize_panel") return toAnswer(resizePanel(args));
  if (name == "set_unread") return toAnswer(setUnread(static_cast<std::uint32_t>(args.at("count").get<double>())));
  if (name == "set_monitoring") return toAnswer(setMonitoring(args.at("active").get<bool>()));
  if (name == "flash_indicator") return toAnswer(flashIndicator());
  if (name == "device_label") return toAnswer(deviceLabel());
  if (name == "collect_activity") return collectActivity();
  if (name == "notification_quiet") return Answer(host_.notificationQuiet().state());
  return Failure{"command " + name + " not found"};
}

PanelSizes CommandHandler::loadPanelSizes() {
  const auto folder = platform::configDirectory();
  if (!folder) return {};
  std::ifstream file(*folder / std::string(kPanelSizeFileName), std::ios::binary);
  if (!file) return {};
  std::stringstream text;
  text << file.rdbuf();
  return parsePanelSizes(text.str()).value_or(PanelSizes{});
}

Result<bool> CommandHandler::savePanelSizes(const PanelSizes& sizes) {
  const auto folder = platform::configDirectory();
  if (!folder) return Failure{"no config directory"};
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) return Failure{error.message()};
  std::ofstream file(*folder / std::string(kPanelSizeFileName), std::ios::binary | std::ios::trunc);
  file << serializePanelSizes(sizes);
  file.close();
  if (!file) return Failure{std::generic_category().message(errno)};
  return true;
}

Result<nlohmann::json> CommandHandler::resizePanel(const nlohmann::json& args) {
  auto panel = host_.window(kPanelLabel);
  if (!panel) return Failure{panel.error()};
  auto screen = screenOf(panel.value());
  if (!screen) return Failure{screen.error()};
  const ResizeRequest request{args.at("width").get<double>(), args.at("height").get<double>(),
                              args.at("fromLeft").get<bool>(), args.at("fromTop").get<bool>()};
  const auto resized = zelvo::resizePanel(physicalWorkArea(screen.value()), scaleOf(screen.value()),
                                          panel.value()->physicalPosition(), panel.value()->physicalSize(), request);
  const PanelSizes sizes = host_.panelState().storeActiveSize(resized.remembered);

  // Size, position and the bubble change together on the event loop, so the
  // panel never shows the new size at the old position.
  QMetaObject::invokeMethod(
      &host_,
      [this, window = QPointer<HostWindow>(panel.value()), resized] {
        if (!window) return;
        window->setPhysicalGeometry(resized.position, resized.size);
        (void)reanchorBubble();  // failures inside this unit are ignored
      },
      Qt::QueuedConnection);

  if (args.at("done").get<bool>()) {
    if (auto saved = savePanelSizes(sizes); !saved) return Failure{saved.error()};
  }
  return nullptr;
}

Answer CommandHandler::collectActivity() { return Answer::parse(activityJson(platform::collectActivity())); }

void CommandHandler::saveDownload(CommandCall call, const CommandReply& reply) {
  const auto* bytes = std::get_if<BytesPayload>(&call.payload);
  if (bytes == nullptr || !call.body) {
    reply(Failure{"Expected the file's bytes."});
    return;
  }
  // The spooled body changes hands: the background task moves it into the
  // Downloads folder, or removes it when the save fails.
  call.body->setAutoRemove(false);
  const std::filesystem::path body = call.body->fileName().toStdString();
  call.body->close();
  call.body.reset();
  QThreadPool::globalInstance()->start([name = header(*bytes, "x-file-name"), body, reply] {
    auto saved = zelvo::saveDownload(name, platform::downloadsDirectory, body);
    std::error_code ignored;
    std::filesystem::remove(body, ignored);  // already moved, unless the save failed or copied it
    if (!saved) {
      reply(Failure{saved.error()});
    } else {
      reply(Answer(saved.value()));
    }
  });
}

Result<CommandHandler::Placement> CommandHandler::placePanel() {
  auto bubble = host_.window(kBubbleLabel);
  if (!bubble) return Failure{bubble.error()};
  auto panel = host_.window(kPanelLabel);
  if (!panel) return Failure{panel.error()};
  auto screen = screenOf(bubble.value());
  if (!screen) return Failure{screen.error()};

  HostWindow* b = bubble.value();
  const auto placed = zelvo::placePanel(physicalWorkArea(screen.value()), scaleOf(screen.value()),
                                        host_.panelState().activeSize(), b->physicalPosition(), b->physicalSize());
  panel.value()->setPhysicalSize(placed.panelSize);
  panel.value()->setPhysicalPosition(placed.panelPosition);
  if (needsMove(b->physicalPosition(), placed.bubblePosition)) b->setPhysicalPosition(placed.bubblePosition);
  return Placement{placed.originX, placed.originY};
}

Result<bool> CommandHandler::reanchorBubble() {
  auto panel = host_.window(kPanelLabel);
  if (!panel) return Failure{panel.error()};
  if (!panel.value()->isVisible()) return true;
  auto bubble = host_.window(kBubbleLabel);
  if (!bubble) return Failure{bubble.error()};
  auto screen = screenOf(bubble.value());
  if (!screen) return Failure{screen.error()};
  HostWindow* b = bubble.value();
  const auto geometry = computePanelGeometry(physicalWorkArea(screen.value()), scaleOf(screen.value()),
                                             host_.panelState().activeSize(), b->physicalSize());
  const Point wanted = anchoredBubblePosition(panel.value()->physicalPosition(), geometry);
  if (needsMove(b->physicalPosition(), wanted)) b->setPhysicalPosition(wanted);
  return true;
}

Result<nlohmann::json> CommandHandler::openPanel(const std::string& startupId) {
  auto panel = host_.window(kPanelLabel);
  if (!panel) return Failure{panel.error()};
  HostWindow* p = panel.value();
  const auto activate = [p, &startupId] {
    p->raise();
    p->activateWindow();
    if (!startupId.empty()) platform::activateWithStartupId(p->winId(), startupId);
  };
  if (p->isVisible()) {
    activate();
    return nullptr;
  }
  auto placed = placePanel();
  if (!placed) return Failure{placed.error()};
  p->showWindow();
  activate();
  auto sent = host_.sendEvent(kPanelLabel, QStringLiteral("panel:open"),
                              {{"originX", placed.value().originX}, {"originY", placed.value().originY}});
  if (!sent) return Failure{sent.error()};
  return nullptr;
}

Result<nlohmann::json> CommandHandler::togglePanel() {
  auto panel = host_.window(kPanelLabel);
  if (!panel) return Failure{panel.error()};
  if (!panel.value()->isVisible()) return openPanel();
  // The UI plays its closing animation, then calls hide_panel.
  auto sent = host_.sendEvent(kPanelLabel, QStringLiteral("panel:close"), nullptr);
  if (!sent) return Failure{sent.error()};
  return nullptr;
}

Result<nlohmann::json> CommandHandler::hidePanel() {
  if (auto ok = reanchorBubble(); !ok) return Failure{ok.error()};
  auto panel = host_.window(kPanelLabel);
  if (!panel) return Failure{panel.error()};
  if (host_.panelState().bubbleEnabled) {
    auto bubble = host_.window(kBubbleLabel);
    if (!bubble) return Failure{bubble.error()};
    bubble.value()->showWindow();
  }
  panel.value()->hide();
  return nullptr;
}

Result<nlohmann::json> CommandHandler::dockBubble() {
  auto panel = host_.window(kPanelLabel);
  if (!panel) return Failure{panel.error()};
  if (!panel.value()->isVisible()) return nullptr;
  auto bubble = host_.window(kBubbleLabel);
  if (!bubble) return Failure{bubble.error()};
  bubble.value()->hide();
  return nullptr;
}

Result<nlohmann::json> CommandHandler::setPanelExpanded(bool expanded) {
  if (auto ok = reanchorBubble(); !ok) return Failure{ok.error()};
  host_.panelState().expanded = expanded;
  auto panel = host_.window(kPanelLabel);
  if (!panel) return Failure{panel.error()};
  if (panel.value()->isVisible()) {
    if (auto placed = placePanel(); !placed) return Failure{placed.error()};
  }
  return nullptr;
}

Result<nlohmann::json> CommandHandler::setUnread(std::uint32_t count) {
  for (const auto& label : {kBubbleLabel, kPanelLabel}) {
    if (auto sent = host_.sendEvent(label, QStringLiteral("unread"), count); !sent) return Failure{sent.error()};
  }
  if (Tray* tray = host_.tray()) tray->showUnread(count);
  return nullptr;
}

Result<nlohmann::json> CommandHandler::applyBubbleEnabled(bool enabled) {
  host_.panelState().bubbleEnabled = enabled;
  auto bubble = host_.window(kBubbleLabel);
  if (!bubble) return Failure{bubble.error()};
  auto panel = host_.window(kPanelLabel);
  if (!panel) return Failure{panel.error()};
  // While the panel is open the bubble stays docked in it.
  if (!enabled || panel.value()->isVisible()) {
    bubble.value()->hide();
  } else {
    bubble.value()->showWindow();
  }
  return nullptr;
}

void CommandHandler::hideIndicator() { (void)setMonitoring(false); }

Result<nlohmann::json> CommandHandler::setMonitoring(bool active) {
  auto indicator = host_.window(kMonitorLabel);
  if (!indicator) return Failure{"indicator window missing"};
  HostWindow* w = indicator.value();
  if (!active) {
    w->hide();
    return nullptr;
  }
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    w->setPhysicalPosition(indicatorPosition(physicalWorkArea(primary), scaleOf(primary), w->physicalSize().width));
  }
  w->showWindow();
  return nullptr;
}

Result<nlohmann::json> CommandHandler::flashIndicator() {
  auto sent = host_.sendEvent(kMonitorLabel, QStringLiteral("monitor:flash"), nullptr);
  if (!sent) return Failure{sent.error()};
  return nullptr;
}

Result<nlohmann::json> CommandHandler::deviceLabel() {
  return platform::hostName().value_or("device") + " (" + std::string(platform::operatingSystemName()) + ")";
}

}  // namespace zelvo
