/*
 * Reads and writes saved window positions as a JSON object mapping labels to integer x and y.
 */
#include "core/WindowStateFile.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace zelvo {
namespace {

bool isCoordinate(const nlohmann::json& value) {
  // Only integer JSON values within int range count, so 1.5 or 3000000000 get the entry skipped.
  return value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
         value.get<std::int64_t>() <= std::numeric_limits<int>::max();
}

}  // namespace

WindowPositions parseWindowPositions(std::string_view text) {
  WindowPositions positions;
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Malformed JSON parses to a discarded value, not an object, so a bad file gives an empty map.
  if (!json.is_object()) return positions;
  for (const auto& [label, entry] : json.items()) {
    // Each bad entry is dropped on its own; the others still load.
    if (!entry.is_object() || !entry.contains("x") || !entry.contains("y")) continue;
    if (!isCoordinate(entry["x"]) || !isCoordinate(entry["y"])) continue;
    positions[label] = {entry["x"].get<int>(), entry["y"].get<int>()};
  }
  return positions;
}

std::string serializeWindowPositions(const WindowPositions& positions) {
  auto json = nlohmann::json::object();
  for (const auto& [label, position] : positions) {
    json[label] = {{"x", position.x}, {"y", position.y}};
  }
  return json.dump(2) + "\n";
}

}  // namespace zelvo
