#pragma once

#include <optional>
#include <vector>

#include "core/PanelGeometry.h"

namespace zelvo {

// One screen as the toolkit describes it: its top-left corner, which stays in
// the window system's own (physical) pixels, and its size and the distances
// inside it, which are logical — divided by the screen's scale.
struct ScreenMapping {
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  std::int32_t logicalWidth = 0;
  std::int32_t logicalHeight = 0;
  double scale = 1;
};

// A logical point on `screen` in physical pixels, the window system's
// coordinates (the cursor's and the windows' as X reports them), and back.
Point toPhysical(const ScreenMapping& screen, double logicalX, double logicalY);
struct LogicalPoint {
  double x = 0;
  double y = 0;
};
LogicalPoint toLogical(const ScreenMapping& screen, Point physical);

// The screen's rectangle, or a logical rectangle on it, in physical pixels.
WorkArea physicalRect(const ScreenMapping& screen, double x, double y, double width, double height);

// The screen whose physical rectangle holds the point, if any.
std::optional<std::size_t> screenAtPhysical(const std::vector<ScreenMapping>& screens, Point physical);

}  // namespace zelvo
