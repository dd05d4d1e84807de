#pragma once

#include <QObject>

#include <map>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "Bridge.h"
#include "core/PanelState.h"
#include "core/Result.h"

class QWebChannel;
class QWebEngineProfile;

namespace zelvo {

class CommandHandler;
class HostWindow;
class NotificationQuiet;
class PointerPassThrough;
class PointerRegions;
class Tray;
class WindowPositionMemory;

// The running host: the window set, their bridges, the panel state and the
// tray. Everything here lives on the GUI thread.
class DesktopHost : public QObject {
  Q_OBJECT
 public:
  DesktopHost();
  ~DesktopHost() override;

  // Creates the windows, loads their documents and runs the setup step.
  Result<bool> start();

  // The window with this label, or "window '{}' not found".
  Result<HostWindow*> window(const QString& label) const;
  // Sends a host event to one window by label.
  Result<bool> sendEvent(const QString& label, const QString& name, const nlohmann::json& payload);

  PanelState& panelState() { return panelState_; }
  CommandHandler& commands() { return *commands_; }
  Tray* tray() { return tray_.get(); }
  NotificationQuiet& notificationQuiet() { return *quiet_; }

  // Writes the remembered window positions; called on the way out.
  void saveWindowPositions();

 private:
  void createWindows();
  Result<bool> setup();
  void connectWindowEvents();
  void reportFailure(const std::string& message) const;

  PanelState panelState_;
  QWebEngineProfile* profile_ = nullptr;
  std::map<QString, HostWindow*> windows_;
  std::vector<QObject*> pages_;
  std::map<QString, Bridge*> bridges_;
  std::unique_ptr<CommandHandler> commands_;
  std::unique_ptr<Tray> tray_;
  NotificationQuiet* quiet_ = nullptr;  // owned as a child
  std::unique_ptr<PointerPassThrough> passThrough_;
  std::unique_ptr<PointerRegions> pointerRegions_;
  std::unique_ptr<WindowPositionMemory> positions_;
};

// The error log line: "zelvo-chat: {}" on standard error.
void logError(const std::string& message);

}  // namespace zelvo
