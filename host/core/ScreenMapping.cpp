/*
 * Converts between a screen's logical coordinates and the window system's physical ones, scaling
 * only the distance from the screen's physical origin.
 */
#include "core/ScreenMapping.h"

#include <cmath>

namespace zelvo {

// Example: origin 1920, scale 2, logical x 2020 gives 1920 + 100 × 2 = 2120, rounded per axis.
Point toPhysical(const ScreenMapping& screen, double logicalX, double logicalY) {
  return {static_cast<std::int32_t>(std::lround(screen.originX + (logicalX - screen.originX) * screen.scale)),
          static_cast<std::int32_t>(std::lround(screen.originY + (logicalY - screen.originY) * screen.scale))};
}

// Unrounded, so a round trip through toPhysical can drift by under a pixel.
LogicalPoint toLogical(const ScreenMapping& screen, Point physical) {
  return {screen.originX + (physical.x - screen.originX) / screen.scale,
          screen.originY + (physical.y - screen.originY) / screen.scale};
}

WorkArea physicalRect(const ScreenMapping& screen, double x, double y, double width, double height) {
  const Point topLeft = toPhysical(screen, x, y);
  return {topLeft.x, topLeft.y, static_cast<std::int32_t>(std::lround(width * screen.scale)),
          static_cast<std::int32_t>(std::lround(height * screen.scale))};
}

std::optional<std::size_t> screenAtPhysical(const std::vector<ScreenMapping>& screens, Point physical) {
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const auto& s = screens[i];
    const WorkArea r = physicalRect(s, s.originX, s.originY, s.logicalWidth, s.logicalHeight);
    // Half-open on the right and bottom; the first screen in order that holds the point wins.
    if (physical.x >= r.x && physical.x < r.x + r.width && physical.y >= r.y && physical.y < r.y + r.height) return i;
  }
  return std::nullopt;
}

}  // namespace zelvo
