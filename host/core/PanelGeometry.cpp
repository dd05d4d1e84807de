/*
 * Places the panel window in physical pixels beside its docked bubble, and supplies resize,
 * first-run and indicator positions and the pointer hit tests. Logical constants are multiplied by
 * the screen scale, and saturating casts clamp out-of-range doubles and turn NaN into 0.
 * placePanel clamps the panel into the work area, then derives the bubble back from it, keeping
 * the two a fixed offset apart.
 */
#include "core/PanelGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelvo {
namespace {

constexpr double kMargin = 8;
// The docked bubble's centre sits this many logical pixels left of the panel's right edge;
// kAnchorY is the same distance above its bottom edge.
constexpr double kAnchorX = 42;
constexpr double kAnchorY = 46;
constexpr double kMaxSizeInset = 16;
constexpr double kFirstRunInset = 24;
constexpr double kMinResizeWidth = 384;
constexpr double kMinResizeHeight = 560;
constexpr double kCardInset = 12;
constexpr double kDockStrip = 84;
constexpr double kHitTolerance = 8;
constexpr double kBubbleHitRadius = 36;

std::int32_t saturate32(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(value, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                              static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

std::uint32_t saturateUnsigned(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::uint32_t>(
      std::clamp(value, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

}  // namespace

PanelGeometry computePanelGeometry(const WorkArea& area, double scale, LogicalSize active, Size bubbleSize) {
  // The scaled size is capped 16 logical pixels short of the work area: active width 400 at scale
  // 2 gives 800, but a 700-pixel area caps it at 668.
  const double w = std::round(std::min(active.width * scale, area.width - kMaxSizeInset * scale));
  const double h = std::round(std::min(active.height * scale, area.height - kMaxSizeInset * scale));
  const Size size{saturateUnsigned(w), saturateUnsigned(h)};
  // Shifts the panel so its anchor point meets the bubble's centre: a 96-pixel bubble, scale 1 and
  // a 400-pixel panel give 48 + 42 − 400 = −310.
  const Point offset{
      saturate32(std::round(bubbleSize.width / 2.0 + kAnchorX * scale - size.width)),
      saturate32(std::round(bubbleSize.height / 2.0 + kAnchorY * scale - size.height)),
  };
  return {size, offset};
}

Point anchoredBubblePosition(Point panelPosition, const PanelGeometry& geometry) {
  return {saturate32(static_cast<double>(panelPosition.x) - geometry.offset.x),
          saturate32(static_cast<double>(panelPosition.y) - geometry.offset.y)};
}

// A difference of one pixel on an axis is ignored, so rounding by one pixel does not cause a move.
bool needsMove(Point current, Point wanted) {
  return std::abs(static_cast<std::int64_t>(current.x) - wanted.x) > 1 ||
         std::abs(static_cast<std::int64_t>(current.y) - wanted.y) > 1;
}

PanelPlacement placePanel(const WorkArea& area, double scale, LogicalSize active, Point bubblePosition,
                          Size bubbleSize) {
  const auto geometry = computePanelGeometry(area, scale, active, bubbleSize);
  const std::int64_t margin = saturate32(std::round(kMargin * scale));
  const std::int64_t minX = area.x + margin;
  // Floored at minX so std::clamp's bounds stay ordered; a panel wider than the area minus its
  // margins is pinned to the left margin.
  const std::int64_t maxX =
      std::max<std::int64_t>(area.x + std::int64_t{area.width} - margin - geometry.size.width, minX);
  const std::int64_t minY = area.y + margin;
  const std::int64_t maxY =
      std::max<std::int64_t>(area.y + std::int64_t{area.height} - margin - geometry.size.height, minY);

  const Point panel{
      saturate32(static_cast<double>(
          std::clamp<std::int64_t>(std::int64_t{bubblePosition.x} + geometry.offset.x, minX, maxX))),
      saturate32(static_cast<double>(
          std::clamp<std::int64_t>(std::int64_t{bubblePosition.y} + geometry.offset.y, minY, maxY))),
  };
  // The last two values are the docked bubble's centre within the panel, in logical pixels: width
  // 800 at scale 2 gives (800 − 84) / 2 = 358.
  return {
      geometry.size,
      panel,
      anchoredBubblePosition(panel, geometry),
      (geometry.size.width - kAnchorX * scale) / scale,
      (geometry.size.height - kAnchorY * scale) / scale,
  };
}

Point firstRunBubblePosition(const WorkArea& area, double scale, Size bubbleSize) {
  const std::int64_t inset = saturate32(std::trunc(kFirstRunInset * scale));
  return {
      saturate32(static_cast<double>(std::int64_t{area.x} + area.width - bubbleSize.width - inset)),
      saturate32(static_cast<double>(std::int64_t{area.y} + area.height - bubbleSize.height - inset)),
  };
}

PanelResize resizePanel(const WorkArea& area, double scale, Point panelPosition, Size panelSize,
                        const ResizeRequest& request) {
  const double margin = kMargin * scale;
  const double px = panelPosition.x;
  const double py = panelPosition.y;
  const double pw = panelSize.width;
  const double ph = panelSize.height;

  // The room left between the edge that stays and the margin on the side that moves.
  const double roomWidth = request.fromLeft ? (px + pw) - (area.x + margin) : (area.x + area.width - margin) - px;
  const double roomHeight = request.fromTop ? (py + ph) - (area.y + margin) : (area.y + area.height - margin) - py;
  // The minimum size wins over the room, so a panel near an edge may still reach past the margin.
  const double maxWidth = std::max(roomWidth / scale, kMinResizeWidth);
  const double maxHeight = std::max(roomHeight / scale, kMinResizeHeight);
  // A request of 300 × 900 with 700 logical pixels of room in height is stored as 384 × 700.
  const LogicalSize remembered{std::round(std::min(std::max(request.width, kMinResizeWidth), maxWidth)),
                               std::round(std::min(std::max(request.height, kMinResizeHeight), maxHeight))};

  const Size size{saturateUnsigned(std::round(remembered.width * scale)),
                  saturateUnsigned(std::round(remembered.height * scale))};
  // The dragged edge moves: the left or top is recomputed from the old right or bottom edge, so
  // the opposite edge stays where it was.
  const Point position{
      request.fromLeft ? saturate32(std::round(px + pw - size.width)) : panelPosition.x,
      request.fromTop ? saturate32(std::round(py + ph - size.height)) : panelPosition.y,
  };
  return {remembered, size, position};
}

bool pointerOnBubble(double dx, double dy, double width, double height, double scale) {
  return std::hypot(dx - width / 2, dy - height / 2) <= kBubbleHitRadius * scale;
}

bool pointerOnPanel(double dx, double dy, double width, double height, double scale) {
  // The card rectangle lies 4 logical pixels in from the left, right and top and ends 76 above the
  // bottom, so the hit tolerance widens the drawn card by 8.
  const double inset = (kCardInset - kHitTolerance) * scale;
  const double bottom = (kDockStrip - kHitTolerance) * scale;
  if (dx >= inset && dx <= width - inset && dy >= inset && dy <= height - bottom) return true;
  // The bubble drawn in the dock strip while the panel is open.
  return std::hypot(dx - (width - kAnchorX * scale), dy - (height - kAnchorY * scale)) <= kBubbleHitRadius * scale;
}

DockOffset panelDockedBubbleCentre() { return {kAnchorX, kAnchorY}; }

Point indicatorPosition(const WorkArea& area, double scale, std::uint32_t indicatorWidth) {
  const std::int64_t free = std::int64_t{area.width} - indicatorWidth;
  // A negative free width, when the indicator is wider than the area, also halves toward zero: −5
  // gives −2, placing the indicator 2 pixels left of the area.
  const std::int64_t half = free / 2;  // integer division toward zero, as the placement rule says
  return {saturate32(static_cast<double>(area.x + half)), saturate32(area.y + std::trunc(8 * scale))};
}

}  // namespace zelvo
