#include "core/PanelGeometry.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

struct PlaceCase {
  const char* name;
  WorkArea area;
  double scale;
  LogicalSize active;
  Point bubble;
  Size bubbleSize;
  Size panelSize;
  Point panel;
  Point bubbleAfter;
  double originX;
  double originY;
};

// Keeps failure output readable instead of a byte dump.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlacePanel : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlacePanel, SizesPositionsAndReanchors) {
  const auto& c = GetParam();
  const auto placed = placePanel(c.area, c.scale, c.active, c.bubble, c.bubbleSize);
  EXPECT_EQ(placed.panelSize, c.panelSize);
  EXPECT_EQ(placed.panelPosition, c.panel);
  EXPECT_EQ(placed.bubblePosition, c.bubbleAfter);
  EXPECT_DOUBLE_EQ(placed.originX, c.originX);
  EXPECT_DOUBLE_EQ(placed.originY, c.originY);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlacePanel,
    testing::Values(
        // Bubble at its first-run spot: the panel opens up and left of it, nothing moves.
        PlaceCase{"corner_scale1",
                  {0, 0, 1920, 1040},
                  1.0,
                  {424, 700},
                  {1784, 904},
                  {112, 112},
                  {424, 700},
                  {1458, 306},
                  {1784, 904},
                  382,
                  654},
        PlaceCase{"corner_scale1_5",
                  {0, 0, 2880, 1560},
                  1.5,
                  {424, 700},
                  {2676, 1356},
                  {168, 168},
                  {636, 1050},
                  {2187, 459},
                  {2676, 1356},
                  382,
                  654},
        // Bubble in the top-left corner: the panel is pushed in to the margin and the bubble follows it.
        PlaceCase{"top_left_scale1",
                  {0, 0, 1920, 1040},
                  1.0,
                  {424, 700},
                  {0, 0},
                  {112, 112},
                  {424, 700},
                  {8, 8},
                  {334, 606},
                  382,
                  654},
        PlaceCase{"top_left_scale1_5",
                  {0, 0, 2880, 1560},
                  1.5,
                  {424, 700},
                  {0, 0},
                  {168, 168},
                  {636, 1050},
                  {12, 12},
                  {501, 909},
                  382,
                  654},
        // A work area on a second monitor with an offset origin.
        PlaceCase{"offset_monitor",
                  {1920, 40, 1280, 984},
                  1.0,
                  {424, 700},
                  {1920, 40},
                  {112, 112},
                  {424, 700},
                  {1928, 48},
                  {2254, 646},
                  382,
                  654},
        // Compact size larger than the work area: work area minus 16 in each dimension.
        PlaceCase{"larger_than_work_area",
                  {0, 0, 800, 600},
                  1.0,
                  {424, 700},
                  {664, 464},
                  {112, 112},
                  {424, 584},
                  {338, 8},
                  {664, 490},
                  382,
                  538},
        PlaceCase{"expanded",
                  {0, 0, 1920, 1040},
                  1.0,
                  {984, 760},
                  {1784, 904},
                  {112, 112},
                  {984, 760},
                  {898, 246},
                  {1784, 904},
                  942,
                  714}),
    [](const testing::TestParamInfo<PlaceCase>& param) { return std::string(param.param.name); });

TEST(FirstRunBubble, BottomRightInsetByTwentyFourLogicalPixels) {
  EXPECT_EQ(firstRunBubblePosition({0, 0, 1920, 1040}, 1.0, {112, 112}), (Point{1784, 904}));
  EXPECT_EQ(firstRunBubblePosition({0, 0, 2880, 1560}, 1.5, {168, 168}), (Point{2676, 1356}));
  // 24 × 1.25 = 30 exactly; 24 × 1.3 = 31.2 truncates to 31.
  EXPECT_EQ(firstRunBubblePosition({0, 0, 1000, 1000}, 1.3, {146, 146}), (Point{823, 823}));
  EXPECT_EQ(firstRunBubblePosition({100, 50, 1000, 700}, 1.0, {112, 112}), (Point{964, 614}));
}

TEST(NeedsMove, OnePixelTolerance) {
  EXPECT_FALSE(needsMove({10, 10}, {11, 9}));
  EXPECT_TRUE(needsMove({10, 10}, {12, 10}));
  EXPECT_TRUE(needsMove({10, 10}, {10, 8}));
}

}  // namespace
}  // namespace zelvo

namespace zelvo {
namespace {

TEST(IndicatorPosition, TopCentreEightLogicalPixelsDown) {
  EXPECT_EQ(indicatorPosition({0, 0, 1920, 1040}, 1.0, 230), (Point{845, 8}));
  EXPECT_EQ(indicatorPosition({0, 0, 2880, 1560}, 1.5, 345), (Point{1267, 12}));
  EXPECT_EQ(indicatorPosition({100, 30, 1001, 700}, 1.3, 230), (Point{485, 40}));
}

}  // namespace
}  // namespace zelvo
