#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/InputRegion.h"
#include "core/PanelGeometry.h"

namespace zelvo {
namespace {

// Paints the rectangles into a pixel grid, counting how often each pixel is
// covered, so gaps, strays outside the window and double cover all show.
std::vector<int> coverage(const std::vector<RegionRect>& rects, std::uint32_t width, std::uint32_t height,
                          bool& outside) {
  std::vector<int> grid(std::size_t{width} * height, 0);
  outside = false;
  for (const auto& r : rects) {
    for (std::int64_t y = r.y; y < std::int64_t{r.y} + r.height; ++y) {
      for (std::int64_t x = r.x; x < std::int64_t{r.x} + r.width; ++x) {
        if (x < 0 || y < 0 || x >= width || y >= height) {
          outside = true;
          continue;
        }
        ++grid[static_cast<std::size_t>(y * width + x)];
      }
    }
  }
  return grid;
}

struct RegionCase {
  std::string name;
  std::uint32_t width;
  std::uint32_t height;
  double scale;
};

// The region must hold exactly the pixels whose centres the pointer tests
// call on the window, each once — what the X server routes must be what the
// polling decision would have decided.
TEST(InputRegion, MatchesThePointerTestPixelForPixel) {
  const std::vector<RegionCase> bubbles{
      {"bubble at 1", 112, 112, 1}, {"bubble at 1.5", 168, 168, 1.5}, {"bubble at 1.25", 140, 140, 1.25},
      {"bubble at 2", 224, 224, 2}, {"odd size", 113, 111, 1},        {"smaller than the circle", 40, 40, 1},
  };
  for (const auto& c : bubbles) {
    bool outside = false;
    const auto grid = coverage(bubbleInputRegion(c.width, c.height, c.scale), c.width, c.height, outside);
    EXPECT_FALSE(outside) << c.name;
    for (std::uint32_t y = 0; y < c.height; ++y) {
      for (std::uint32_t x = 0; x < c.width; ++x) {
        const int expected = pointerOnBubble(x + 0.5, y + 0.5, c.width, c.height, c.scale) ? 1 : 0;
        ASSERT_EQ(grid[std::size_t{y} * c.width + x], expected) << c.name << " at " << x << "," << y;
      }
    }
  }
  const std::vector<RegionCase> panels{
      {"panel at 1", 424, 700, 1},         {"panel at 1.5", 636, 1050, 1.5}, {"expanded", 840, 1000, 1},
      {"minimum at 1.25", 480, 700, 1.25}, {"odd size", 425, 701, 1},
  };
  for (const auto& c : panels) {
    bool outside = false;
    const auto grid = coverage(panelInputRegion(c.width, c.height, c.scale), c.width, c.height, outside);
    EXPECT_FALSE(outside) << c.name;
    for (std::uint32_t y = 0; y < c.height; ++y) {
      for (std::uint32_t x = 0; x < c.width; ++x) {
        const int expected = pointerOnPanel(x + 0.5, y + 0.5, c.width, c.height, c.scale) ? 1 : 0;
        ASSERT_EQ(grid[std::size_t{y} * c.width + x], expected) << c.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(InputRegion, MergesRowsAndIsEmptyForAnEmptyWindow) {
  // Rows of equal span merge: at most a rectangle a row for the circle, and
  // the card's rows are one rectangle beside the docked bubble's.
  EXPECT_LE(bubbleInputRegion(168, 168, 1.5).size(), 168U);
  EXPECT_LE(panelInputRegion(636, 1050, 1.5).size(), 1U + 2 * 54 + 1);
  EXPECT_TRUE(bubbleInputRegion(0, 0, 1).empty());
  EXPECT_TRUE(panelInputRegion(0, 0, 1).empty());
}

}  // namespace
}  // namespace zelvo
