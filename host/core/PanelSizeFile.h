#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/PanelGeometry.h"

namespace zelvo {

inline constexpr std::string_view kPanelSizeFileName = "panel-size.json";

// Reads "panel-size.json": an object with exactly the keys `compact` and
// `expanded`, each [width, height] in logical pixels. Unknown keys are
// ignored; a missing or duplicate key, a wrong type or malformed JSON make
// the whole file invalid (nullopt), and the caller takes both defaults.
std::optional<PanelSizes> parsePanelSizes(std::string_view text);

// Pretty-printed with two-space indentation, each array spread over lines,
// numbers in their shortest round-trip form with a decimal point:
//   {
//     "compact": [
//       424.0,
//       700.0
//     ],
//     ...
std::string serializePanelSizes(const PanelSizes& sizes);

}  // namespace zelvo
