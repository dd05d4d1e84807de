#include "DesktopHost.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <cstdio>

#include "AccessibilityActivation.h"
#include "CommandHandler.h"
#include "DocumentSchemeHandler.h"
#include "HostPage.h"
#include "HostWindow.h"
#include "NotificationQuiet.h"
#include "PointerPassThrough.h"
#include "PointerRegions.h"
#include "SleepWatch.h"
#include "Tray.h"
#include "UserPresenceWatch.h"
#include "WindowPositionMemory.h"
#include "WindowSet.h"
#include "core/AppIdentity.h"
#include "core/DocumentTable.h"
#include "core/PanelGeometry.h"
#include "platform/Platform.h"

namespace zelvo {
namespace {

QString bridgeScript() {
  QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  QFile bridge(QStringLiteral(":/zelvo/bridge.js"));
  if (!channel.open(QIODevice::ReadOnly) || !bridge.open(QIODevice::ReadOnly)) return {};
  QString source = QString::fromUtf8(bridge.readAll());
  source.replace(QStringLiteral("/*@QWEBCHANNEL@*/"), QString::fromUtf8(channel.readAll()));
  return source;
}

}  // namespace

void logError(const std::string& message) { std::fprintf(stderr, "zelvo-chat: %s\n", message.c_str()); }

DesktopHost::DesktopHost() = default;

DesktopHost::~DesktopHost() {
  // The pass-through thread and the region keeper read the windows, so they end first.
  passThrough_.reset();
  pointerRegions_.reset();
  // Views, then their pages, then the profile they render with.
  for (auto& [label, window] : windows_) delete window;
  windows_.clear();
  for (QObject* page : pages_) delete page;
  pages_.clear();
}

Result<HostWindow*> DesktopHost::window(const QString& label) const {
  const auto it = windows_.find(label);
  if (it == windows_.end()) return Failure{"window '" + label.toStdString() + "' not found"};
  return it->second;
}

Result<bool> DesktopHost::sendEvent(const QString& label, const QString& name, const nlohmann::json& payload) {
  const auto it = bridges_.find(label);
  if (it == bridges_.end()) return Failure{"window '" + label.toStdString() + "' not found"};
  it->second->sendEvent(name, payload);
  return true;
}

void DesktopHost::reportFailure(const std::string& message) const { logError(message); }

Result<bool> DesktopHost::start() {
  positions_ = std::make_unique<WindowPositionMemory>();
  commands_ = std::make_unique<CommandHandler>(*this);
  createWindows();
  quiet_ = new NotificationQuiet(*this);  // before the tray, whose menu sets it
  if (auto ok = setup(); !ok) return ok;
  connectWindowEvents();
  new UserPresenceWatch(*this);  // owned by this host
  new SleepWatch(*this);         // owned by this host
  // After the windows: the engine then already follows the toolkit's activation.
  new AccessibilityActivation(this);
  return true;
}

void DesktopHost::createWindows() {
  // One persistent profile for all windows: they share local storage, and a
  // signed-in session survives restarts.
  profile_ = new QWebEngineProfile(QStringLiteral("zelvo"), this);
  profile_->installUrlSchemeHandler(
      DocumentSchemeHandler::kScheme,
      new DocumentSchemeHandler(builtInDocuments(),
                                QByteArray(builtInContentSecurityPolicy().data(),
                                           static_cast<qsizetype>(builtInContentSecurityPolicy().size())),
                                profile_));

  QWebEngineScript script;
  script.setName(QStringLiteral("zelvo-bridge"));
  script.setSourceCode(bridgeScript());
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  profile_->scripts()->insert(script);

  for (const auto& config : windowSet()) {
    const QString label = QString::fromUtf8(config.label);
    auto* channel = new QWebChannel(this);
    auto* page = new HostPage(profile_, channel, this);
    pages_.push_back(page);
    auto* bridge = new Bridge(
        label, page,
        [this](CommandCall call, CommandReply reply) { commands_->dispatch(std::move(call), std::move(reply)); }, this);
    channel->registerObject(QStringLiteral("zelvoHost"), bridge);
    if (label == QString::fromUtf8(kPanel)) {
      // The pill says what the panel's document last asked for. A new document
      // (a reload, a sign-out) starts with monitoring off and shows the pill
      // again only if its own policy check says so, so a pill turned on by the
      // document before can never outlive a policy that was turned off meanwhile.
      connect(bridge, &Bridge::documentReplaced, this, [this] { commands_->hideIndicator(); });
    }

    auto* window = new HostWindow(config, page);
    if (const auto remembered = positions_->positionOf(label)) window->setPhysicalPosition(*remembered);
    window->setUrl(DocumentSchemeHandler::urlFor(QString::fromUtf8(config.documentPath)));
    windows_[label] = window;
    bridges_[label] = bridge;
  }
}

Result<bool> DesktopHost::setup() {
  // 1. The panel state, with the sizes remembered in their file (defaults when it is missing or invalid).
  panelState_.restore(CommandHandler::loadPanelSizes());
  panelState_.expanded = false;
  panelState_.bubbleEnabled = true;
  // 2. The tray, whose menu the bubble offers when the desktop has no tray.
  tray_ = std::make_unique<Tray>(*this);
  if (auto bubble = window(QString::fromUtf8(kBubble))) tray_->offerMenuOn(bubble.value());
  // 3. Pointer pass-through: input regions where the window system routes the
  // pointer by them, else the polling loop on its own thread from now on.
  auto bubble = window(QString::fromUtf8(kBubble));
  if (!bubble) return Failure{bubble.error()};
  auto panel = window(QString::fromUtf8(kPanel));
  if (!panel) return Failure{panel.error()};
  if (platform::supportsInputRegions()) {
    pointerRegions_ = std::make_unique<PointerRegions>(bubble.value(), panel.value());
  } else {
    passThrough_ = std::make_unique<PointerPassThrough>(bubble.value(), panel.value());
  }
  // 4. The indicator ignores the pointer for good (its window flags say so).
  // 5. First-run placement of the bubble.
  if (!positions_->fileExists()) {
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
      bubble.value()->setPhysicalPosition(
          firstRunBubblePosition(physicalWorkArea(primary), scaleOf(primary), bubble.value()->physicalSize()));
    }
  }
  // The installed applications' names for activity readings, read off the event loop.
  platform::prepareActivityReadings();
  for (auto& [label, w] : windows_) {
    if (w->config().visibleAtStart) w->showWindow();
  }
  return true;
}

void DesktopHost::connectWindowEvents() {
  HostWindow* panel = windows_.at(QString::fromUtf8(kPanel));
  HostWindow* bubble = windows_.at(QString::fromUtf8(kBubble));
  connect(panel, &HostWindow::moved, this, [this] {
    if (auto ok = commands_->reanchorBubble(); !ok) reportFailure(ok.error());
    positions_->scheduleSave(windows_);
  });
  connect(panel, &HostWindow::closeRequested, this, [this] {
    if (auto ok = sendEvent(QString::fromUtf8(kPanel), QStringLiteral("panel:close"), nullptr); !ok) {
      reportFailure(ok.error());
    }
  });
  connect(bubble, &HostWindow::closeRequested, bubble, &QWidget::hide);
  for (auto& [label, w] : windows_) {
    if (w != panel) connect(w, &HostWindow::moved, this, [this] { positions_->scheduleSave(windows_); });
  }
}

void DesktopHost::saveWindowPositions() { positions_->save(windows_); }

}  // namespace zelvo
