#include "core/CommandCatalogue.h"

#include <algorithm>
#include <array>

namespace zelvo {
namespace {

constexpr std::array<ArgumentSpec, 1> kExpanded{{{"expanded", ArgumentType::Boolean}}};
constexpr std::array<ArgumentSpec, 5> kResize{{
    {"width", ArgumentType::Number},
    {"height", ArgumentType::Number},
    {"fromLeft", ArgumentType::Boolean},
    {"fromTop", ArgumentType::Boolean},
    {"done", ArgumentType::Boolean},
}};
constexpr std::array<ArgumentSpec, 1> kCount{{{"count", ArgumentType::Count}}};
constexpr std::array<ArgumentSpec, 1> kActive{{{"active", ArgumentType::Boolean}}};

constexpr std::array<CommandSpec, 13> kCommands{{
    {"toggle_panel", {}},
    {"hide_panel", {}},
    {"dock_bubble", {}},
    {"set_panel_expanded", kExpanded},
    {"panel_expanded", {}},
    {"resize_panel", kResize},
    {"set_unread", kCount},
    {"set_monitoring", kActive},
    {"flash_indicator", {}},
    {"device_label", {}},
    {"collect_activity", {}},
    {"save_download", {}, true},
    {"notification_quiet", {}},
}};

}  // namespace

std::optional<CommandSpec> findCommand(std::string_view name) {
  const auto it =
      std::find_if(kCommands.begin(), kCommands.end(), [name](const CommandSpec& c) { return c.name == name; });
  if (it == kCommands.end()) return std::nullopt;
  return *it;
}

std::span<const CommandSpec> allCommands() { return kCommands; }

}  // namespace zelvo
