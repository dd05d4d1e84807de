#pragma once

#include <cstdint>

namespace zelvo {

// Physical pixels unless a name says logical.
struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A monitor's work area: the monitor minus the task bars.
struct WorkArea {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

struct PanelSizes {
  LogicalSize compact{424, 700};
  LogicalSize expanded{984, 760};
  friend bool operator==(const PanelSizes&, const PanelSizes&) = default;
};

// The panel's physical size on a monitor, and where it sits relative to the
// bubble: the bubble's centre is 42 × 46 logical pixels inside the panel's
// bottom-right corner.
struct PanelGeometry {
  Size size;
  Point offset;  // panel top-left = bubble top-left + offset
};

PanelGeometry computePanelGeometry(const WorkArea& area, double scale, LogicalSize active, Size bubbleSize);

// Where the bubble belongs for a panel at `panelPosition`.
Point anchoredBubblePosition(Point panelPosition, const PanelGeometry& geometry);

// Whether moving a window from `current` to `wanted` is worth doing: a window
// already within one pixel stays put, so rounding never makes it creep.
bool needsMove(Point current, Point wanted);

struct PanelPlacement {
  Size panelSize;
  Point panelPosition;
  Point bubblePosition;  // where the bubble must be for the panel to sit on it
  double originX = 0;    // logical distance from the panel's top-left to the bubble's centre
  double originY = 0;
};

// Places the panel beside the bubble, pushed inside the work area (8 logical
// pixels from its edges) when the bubble sits too close to an edge.
PanelPlacement placePanel(const WorkArea& area, double scale, LogicalSize active, Point bubblePosition,
                          Size bubbleSize);

// The bubble's position on a first run: the bottom-right corner of the
// primary work area, 24 logical pixels in from both edges.
Point firstRunBubblePosition(const WorkArea& area, double scale, Size bubbleSize);

// A drag on the panel's edges: the whole window's wanted size in logical
// pixels, and which edges move (the opposite ones stay).
struct ResizeRequest {
  double width = 0;
  double height = 0;
  bool fromLeft = false;
  bool fromTop = false;
};

struct PanelResize {
  LogicalSize remembered;  // the new active size, whole logical pixels
  Size size;               // physical
  Point position;          // physical, keeps the edges that are not dragged
};

// Resizes the panel within the room its work area leaves (8 logical pixels of
// margin) but never below 384 × 560 logical pixels, even where that overflows
// a narrow work area.
PanelResize resizePanel(const WorkArea& area, double scale, Point panelPosition, Size panelSize,
                        const ResizeRequest& request);

// Whether the pointer, at (dx, dy) physical pixels from a window's top-left
// corner, is over something the window draws: the round bubble, or the
// panel's card and its docked bubble. Elsewhere the pointer passes through.
bool pointerOnBubble(double dx, double dy, double width, double height, double scale);
bool pointerOnPanel(double dx, double dy, double width, double height, double scale);

// The docked bubble's centre, in logical pixels from the panel window's right
// and bottom edges.
struct DockOffset {
  double x = 0;
  double y = 0;
};
DockOffset panelDockedBubbleCentre();

}  // namespace zelvo

namespace zelvo {

// The monitoring indicator: centred at the top of the primary work area,
// 8 logical pixels below its top edge.
Point indicatorPosition(const WorkArea& area, double scale, std::uint32_t indicatorWidth);

}  // namespace zelvo
