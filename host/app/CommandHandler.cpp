#include "CommandHandler.h"

#include <QGuiApplication>
#include <QHostInfo>
#include <QScreen>

#include "DesktopHost.h"
#include "HostWindow.h"
#include "ShellOperations.h"
#include "Tray.h"
#include "WindowSet.h"
#include "core/CommandCatalogue.h"
#include "core/PanelGeometry.h"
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
  reply(run(call, args.value()));
}

Result<nlohmann::json> CommandHandler::run(const CommandCall& call, const nlohmann::json& args) {
  const std::string name = call.name.toStdString();
  if (name == "toggle_panel") return togglePanel();
  if (name == "hide_panel") return hidePanel();
  if (name == "dock_bubble") return dockBubble();
  if (name == "set_panel_expanded") return setPanelExpanded(args.at("expanded").get<bool>());
  if (name == "set_unread") return setUnread(static_cast<std::uint32_t>(args.at("count").get<double>()));
  if (name == "set_monitoring") return setMonitoring(args.at("active").get<bool>());
  if (name == "flash_indicator") return flashIndicator();
  if (name == "device_label") return deviceLabel();
  // Decoded above; their behaviour lands with the panel resizing, activity
  // and download work.
  return Failure{"command " + name + " is not available yet"};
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

Result<nlohmann::json> CommandHandler::openPanel() {
  auto panel = host_.window(kPanelLabel);
  if (!panel) return Failure{panel.error()};
  HostWindow* p = panel.value();
  if (p->isVisible()) {
    p->raise();
    p->activateWindow();
    return nullptr;
  }
  auto placed = placePanel();
  if (!placed) return Failure{placed.error()};
  p->showWindow();
  p->raise();
  p->activateWindow();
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
  QString name = QHostInfo::localHostName();
  if (name.isEmpty()) name = QStringLiteral("device");
  return name.toStdString() + " (" + std::string(platform::operatingSystemName()) + ")";
}

}  // namespace zelvo
