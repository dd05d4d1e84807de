#pragma once

#include <cstdint>
#include <vector>

namespace zelvo {

// A rectangle of a window's input region, in physical pixels from the
// window's top-left corner.
struct RegionRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const RegionRect&, const RegionRect&) = default;
};

// The parts of a window that take the pointer, as rectangles whose union
// holds exactly the pixels whose centres the pointer tests (pointerOnBubble,
// pointerOnPanel) count as on the window. Everywhere else the pointer passes
// through to what lies below, while the keyboard focus stays where it is.
// Rows with the same span are merged, so a circle costs a few dozen
// rectangles. Sizes are physical; the scale is the screen's.
std::vector<RegionRect> bubbleInputRegion(std::uint32_t width, std::uint32_t height, double scale);
std::vector<RegionRect> panelInputRegion(std::uint32_t width, std::uint32_t height, double scale);

}  // namespace zelvo
