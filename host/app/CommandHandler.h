#pragma once

#include <nlohmann/json.hpp>

#include "Bridge.h"
#include "core/PanelGeometry.h"
#include "core/Result.h"

namespace zelvo {

class DesktopHost;

// Runs the host's own commands and the permitted shell operations by name.
class CommandHandler {
 public:
  explicit CommandHandler(DesktopHost& host);

  void dispatch(CommandCall call, const CommandReply& reply);

  // The remembered panel sizes on disk ("panel-size.json").
  static PanelSizes loadPanelSizes();
  static Result<bool> savePanelSizes(const PanelSizes& sizes);

  // Internal operations shared with the tray, the hand-over and window events.
  // A startup-notification id handed over with a click elsewhere (a
  // notification's) lets the panel take the focus under the window manager's rules.
  Result<nlohmann::json> openPanel(const std::string& startupId = {});
  Result<nlohmann::json> togglePanel();
  Result<bool> reanchorBubble();
  Result<nlohmann::json> setUnread(std::uint32_t count);
  // Takes the monitoring pill off the screen, as `set_monitoring` with `active` false does.
  void hideIndicator();
  Result<nlohmann::json> applyBubbleEnabled(bool enabled);

 private:
  Result<Answer> run(const CommandCall& call, const nlohmann::json& args);
  struct Placement {
    double originX;
    double originY;
  };
  Result<Placement> placePanel();
  Result<nlohmann::json> hidePanel();
  Result<nlohmann::json> dockBubble();
  Result<nlohmann::json> setPanelExpanded(bool expanded);
  Result<nlohmann::json> setMonitoring(bool active);
  Result<nlohmann::json> flashIndicator();
  Result<nlohmann::json> deviceLabel();
  Result<nlohmann::json> resizePanel(const nlohmann::json& args);
  static Answer collectActivity();
  static void saveDownload(CommandCall call, const CommandReply& reply);

  DesktopHost& host_;
};

}  // namespace zelvo
