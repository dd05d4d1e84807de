#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zelvo {

struct WindowPosition {
  int x = 0;
  int y = 0;
  friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

// Remembered window positions, by window label, in physical pixels. Only
// positions are kept: sizes belong to the panel-size file and visibility is
// decided afresh at every start.
using WindowPositions = std::map<std::string, WindowPosition>;

// Reads the file's text. Malformed content or entries are dropped rather
// than failing: a damaged file only costs the remembered positions.
WindowPositions parseWindowPositions(std::string_view text);
std::string serializeWindowPositions(const WindowPositions& positions);

inline constexpr std::string_view kWindowStateFileName = ".window-state.json";

}  // namespace zelvo
