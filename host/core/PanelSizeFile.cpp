#include "core/PanelSizeFile.h"

#include <cmath>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelvo {
namespace {

using nlohmann::json;

std::optional<LogicalSize> pairFrom(const json& value) {
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) return std::nullopt;
  return LogicalSize{value[0].get<double>(), value[1].get<double>()};
}

// Shortest text that reads back as the same double, always with a decimal
// point or an exponent so that it reads as a floating-point number.
std::string numberText(double value) {
  if (!std::isfinite(value)) return "null";  // not representable in JSON; never produced by resizing
  std::string text = json(value).dump();
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

void appendPair(std::string& out, std::string_view key, LogicalSize size) {
  out += "  \"";
  out += key;
  out += "\": [\n    ";
  out += numberText(size.width);
  out += ",\n    ";
  out += numberText(size.height);
  out += "\n  ]";
}

}  // namespace

std::optional<PanelSizes> parsePanelSizes(std::string_view text) {
  // Duplicate keys are invalid, so every object's keys are watched while parsing.
  std::vector<std::set<std::string>> keysPerObject;
  bool duplicate = false;
  const json::parser_callback_t watchKeys = [&](int /*depth*/, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        keysPerObject.emplace_back();
        break;
      case json::parse_event_t::object_end:
        if (!keysPerObject.empty()) keysPerObject.pop_back();
        break;
      case json::parse_event_t::key:
        if (!keysPerObject.empty() && !keysPerObject.back().insert(parsed.get<std::string>()).second) duplicate = true;
        break;
      default:
        break;
    }
    return true;
  };
  const json root = json::parse(text.begin(), text.end(), watchKeys, /*allow_exceptions=*/false);
  if (duplicate || root.is_discarded() || !root.is_object()) return std::nullopt;
  if (!root.contains("compact") || !root.contains("expanded")) return std::nullopt;
  const auto compact = pairFrom(root.at("compact"));
  const auto expanded = pairFrom(root.at("expanded"));
  if (!compact || !expanded) return std::nullopt;
  return PanelSizes{*compact, *expanded};
}

std::string serializePanelSizes(const PanelSizes& sizes) {
  std::string out = "{\n";
  appendPair(out, "compact", sizes.compact);
  out += ",\n";
  appendPair(out, "expanded", sizes.expanded);
  out += "\n}";
  return out;
}

}  // namespace zelvo
