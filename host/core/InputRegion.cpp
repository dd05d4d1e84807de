#include "core/InputRegion.h"

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "core/PanelGeometry.h"

namespace zelvo {
namespace {

// The columns [first, last] of one pixel row that a shape covers.
using Span = std::optional<std::pair<std::int64_t, std::int64_t>>;

// Pixel rows of a shape, one span a row, merged into rectangles where
// consecutive rows cover the same columns. `spanOf` answers each row.
std::vector<RegionRect> rowsToRects(std::uint32_t height, const std::function<Span(std::uint32_t)>& spanOf) {
  std::vector<RegionRect> rects;
  Span open;
  std::uint32_t openTop = 0;
  const auto close = [&](std::uint32_t row) {
    if (!open) return;
    rects.push_back({static_cast<std::int32_t>(open->first), static_cast<std::int32_t>(openTop),
                     static_cast<std::uint32_t>(open->second - open->first + 1), row - openTop});
  };
  for (std::uint32_t row = 0; row < height; ++row) {
    const Span span = spanOf(row);
    if (span == open) continue;
    close(row);
    open = span;
    openTop = row;
  }
  close(height);
  return rects;
}

// A shape's row span from its own pointer test, found from the centre out:
// both shapes are convex along a row, so the covered columns are one run
// around any covered column. `centre` is a column the shape covers when it
// covers anything of the row.
Span spanFromTest(std::uint32_t row, std::uint32_t width, double centreColumn,
                  const std::function<bool(double, double)>& on) {
  const double y = row + 0.5;
  const auto middle = static_cast<std::int64_t>(std::floor(centreColumn));
  const auto centre = [](std::int64_t column) { return static_cast<double>(column) + 0.5; };
  if (middle < 0 || middle >= std::int64_t{width} || !on(centre(middle), y)) return std::nullopt;
  std::int64_t first = middle;
  std::int64_t last = middle;
  while (first > 0 && on(centre(first - 1), y)) --first;
  while (last + 1 < std::int64_t{width} && on(centre(last + 1), y)) ++last;
  return std::make_pair(first, last);
}

}  // namespace

std::vector<RegionRect> bubbleInputRegion(std::uint32_t width, std::uint32_t height, double scale) {
  const auto on = [&](double dx, double dy) { return pointerOnBubble(dx, dy, width, height, scale); };
  return rowsToRects(height, [&](std::uint32_t row) { return spanFromTest(row, width, width / 2.0, on); });
}

std::vector<RegionRect> panelInputRegion(std::uint32_t width, std::uint32_t height, double scale) {
  // The card and the docked bubble below it, each convex: a row is the
  // card's run, the bubble's run, or both joined where they touch.
  const auto on = [&](double dx, double dy) { return pointerOnPanel(dx, dy, width, height, scale); };
  std::vector<RegionRect> rects =
      rowsToRects(height, [&](std::uint32_t row) { return spanFromTest(row, width, width / 2.0, on); });
  const double bubbleCentre = width - panelDockedBubbleCentre().x * scale;
  const auto bubbleRows = rowsToRects(height, [&](std::uint32_t row) {
    const Span card = spanFromTest(row, width, width / 2.0, on);
    Span bubble = spanFromTest(row, width, bubbleCentre, on);
    // Columns already in the card's run need no rectangle of their own.
    if (bubble && card && bubble->first <= card->second + 1) {
      if (bubble->second <= card->second) return Span{};
      bubble->first = card->second + 1;
    }
    return bubble;
  });
  rects.insert(rects.end(), bubbleRows.begin(), bubbleRows.end());
  return rects;
}

}  // namespace zelvo
