/*
 * Pins the pixel arithmetic behind the bubble and panel windows, where logical sizes and margins
 * are multiplied by the scale into physical pixels inside a work area. placePanel sizes the panel,
 * keeps it an 8-logical-pixel margin inside the work area, and moves the bubble onto the panel's
 * docked-bubble spot. resizePanel clamps a requested logical size and holds the edges opposite the
 * dragged ones. Further tests fix the first-run bubble spot, the one-pixel move tolerance, the
 * top-centre indicator and the pointer hit tests.
 */
#include "core/PanelGeometry.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

// One placement row. Going in are the work area, the scale, the active logical panel size, and the
// bubble's physical position and size. Coming out are the physical panel size and position, the
// bubble's position afterwards, and the docked bubble's logical centre inside the panel.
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
  // Origins stay logical at every scale, which is why both scale rows expect the same 382 and 654.
  EXPECT_DOUBLE_EQ(placed.originX, c.originX);
  EXPECT_DOUBLE_EQ(placed.originY, c.originY);
}

// In every row the origin is the logical panel size less 42 and 46. The panel sits so that point
// covers the bubble's centre: in corner_scale1, 1784 + 56 = 1840 less 382 gives x 1458. If that
// would cross the margin, the panel is clamped and the bubble moves instead, as in top_left_scale1
// where 8 + 382 − 56 = 334. A panel too tall shrinks to 600 − 16 = 584 with origin 584 − 46 = 538.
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

// The inset is measured back from the work area's far corner after the bubble's size: 1000 − 31 −
// 146 = 823 at 1.3, and 100 + 1000 − 24 − 112 = 964 for the offset area.
TEST(FirstRunBubble, BottomRightInsetByTwentyFourLogicalPixels) {
  EXPECT_EQ(firstRunBubblePosition({0, 0, 1920, 1040}, 1.0, {112, 112}), (Point{1784, 904}));
  EXPECT_EQ(firstRunBubblePosition({0, 0, 2880, 1560}, 1.5, {168, 168}), (Point{2676, 1356}));
  // 24 × 1.25 = 30 exactly; 24 × 1.3 = 31.2 truncates to 31.
  EXPECT_EQ(firstRunBubblePosition({0, 0, 1000, 1000}, 1.3, {146, 146}), (Point{823, 823}));
  EXPECT_EQ(firstRunBubblePosition({100, 50, 1000, 700}, 1.0, {112, 112}), (Point{964, 614}));
}

// A difference of one pixel on either axis is ignored; two on any single axis asks for a move.
TEST(NeedsMove, OnePixelTolerance) {
  EXPECT_FALSE(needsMove({10, 10}, {11, 9}));
  EXPECT_TRUE(needsMove({10, 10}, {12, 10}));
  EXPECT_TRUE(needsMove({10, 10}, {10, 8}));
}

}  // namespace
}  // namespace zelvo

namespace zelvo {
namespace {

// The width argument is taken from the physical work-area width, and the halved gap rounds down.
// At 1.3, (1001 − 230) / 2 = 385.5 gives 100 + 385 = 485, and 8 × 1.3 = 10.4 gives 30 + 10 = 40.
TEST(IndicatorPosition, TopCentreEightLogicalPixelsDown) {
  EXPECT_EQ(indicatorPosition({0, 0, 1920, 1040}, 1.0, 230), (Point{845, 8}));
  EXPECT_EQ(indicatorPosition({0, 0, 2880, 1560}, 1.5, 345), (Point{1267, 12}));
  EXPECT_EQ(indicatorPosition({100, 30, 1001, 700}, 1.3, 230), (Point{485, 40}));
}

}  // namespace
}  // namespace zelvo

namespace zelvo {
namespace {

// One resize row. Going in are the current physical position and size and a logical request with
// flags for dragging the left and top edges. Coming out are the logical size to remember and the
// new physical size and position.
struct ResizeCase {
  const char* name;
  WorkArea area;
  double scale;
  Point position;
  Size size;
  ResizeRequest request;
  LogicalSize remembered;
  Size newSize;
  Point newPosition;
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class ResizePanel : public testing::TestWithParam<ResizeCase> {};

// Remembered sizes are logical, so beyond_margin_scale1_5 keeps 1874 × 998: the physical room 2823
// − 12 = 2811 divided by 1.5 gives 1874.
TEST_P(ResizePanel, KeepsTheOppositeEdgesAndTheLimits) {
  const auto& c = GetParam();
  const auto resized = resizePanel(c.area, c.scale, c.position, c.size, c.request);
  EXPECT_EQ(resized.remembered, c.remembered);
  EXPECT_EQ(resized.size, c.newSize);
  EXPECT_EQ(resized.position, c.newPosition);
}

// A request is rounded to whole logical pixels (500.4 gives 500), clamped to the room up to the
// margin and raised to the minimum, then scaled. A dragged left or top edge moves the position so
// the far edge stays: 2187 + 636 = 2823 less 750 gives 2073. In narrow_work_area the room is only
// 292 − 8 = 284 wide, yet the 384 minimum wins and x becomes 292 − 384 = −92.
INSTANTIATE_TEST_SUITE_P(Table, ResizePanel,
                         testing::Values(
                             // Too small a request gives the minimum, 384 × 560.
                             ResizeCase{"minimum_scale1",
                                        {0, 0, 1920, 1040},
                                        1.0,
                                        {1458, 306},
                                        {424, 700},
                                        {100, 100, false, false},
                                        {384, 560},
                                        {384, 560},
                                        {1458, 306}},
                             ResizeCase{"minimum_scale1_5",
                                        {0, 0, 2880, 1560},
                                        1.5,
                                        {2187, 459},
                                        {636, 1050},
                                        {100, 100, false, false},
                                        {384, 560},
                                        {576, 840},
                                        {2187, 459}},
                             // Dragging the left and top edges keeps the right and bottom edges where they were.
                             ResizeCase{"left_top_edges_scale1",
                                        {0, 0, 1920, 1040},
                                        1.0,
                                        {1458, 306},
                                        {424, 700},
                                        {500, 800, true, true},
                                        {500, 800},
                                        {500, 800},
                                        {1382, 206}},
                             ResizeCase{"left_top_edges_scale1_5",
                                        {0, 0, 2880, 1560},
                                        1.5,
                                        {2187, 459},
                                        {636, 1050},
                                        {500.4, 799.6, true, true},
                                        {500, 800},
                                        {750, 1200},
                                        {2073, 309}},
                             // Beyond the margin: cut to the room that is left (right edge 1920 − 8, bottom 1040 − 8).
                             ResizeCase{"beyond_margin_right_bottom",
                                        {0, 0, 1920, 1040},
                                        1.0,
                                        {1458, 306},
                                        {424, 700},
                                        {2000, 2000, false, false},
                                        {454, 726},
                                        {454, 726},
                                        {1458, 306}},
                             ResizeCase{"beyond_margin_left_top",
                                        {0, 0, 1920, 1040},
                                        1.0,
                                        {1458, 306},
                                        {424, 700},
                                        {5000, 5000, true, true},
                                        {1874, 998},
                                        {1874, 998},
                                        {8, 8}},
                             ResizeCase{"beyond_margin_scale1_5",
                                        {0, 0, 2880, 1560},
                                        1.5,
                                        {2187, 459},
                                        {636, 1050},
                                        {5000, 5000, true, true},
                                        {1874, 998},
                                        {2811, 1497},
                                        {12, 12}},
                             // A work area with an offset origin (a second monitor).
                             ResizeCase{"offset_work_area",
                                        {1920, 40, 1280, 984},
                                        1.0,
                                        {2400, 200},
                                        {424, 700},
                                        {5000, 5000, true, true},
                                        {896, 852},
                                        {896, 852},
                                        {1928, 48}},
                             // A narrow work area: the minimum wins and the panel overflows the margin.
                             ResizeCase{"narrow_work_area",
                                        {0, 0, 300, 500},
                                        1.0,
                                        {8, 8},
                                        {284, 484},
                                        {390, 600, true, false},
                                        {384, 560},
                                        {384, 560},
                                        {-92, 8}}),
                         [](const testing::TestParamInfo<ResizeCase>& param) { return std::string(param.param.name); });

struct HitCase {
  const char* name;
  double dx;
  double dy;
  bool onBubble;  // in a 112 × 112 bubble at scale 1 (168 × 168 at 1.5)
  bool onPanel;   // in a 424 × 700 panel at scale 1 (636 × 1050 at 1.5)
};

// The rows trace the shapes. The bubble answers within 36 logical pixels of 56, 56: 36 hits and
// 36.5 misses. The panel answers on the card, which starts 4 in, since 3.5 misses, and inside the
// docked circle around 382, 654. It misses the dock strip beside that circle and the rightmost
// column.
TEST(PointerHits, BubbleCircleCardAndDockedBubble) {
  // Logical positions; each is checked at scale 1 and at 1.5.
  const HitCase cases[] = {
      {"bubble_centre", 56, 56, true, true},
      {"bubble_circle_edge", 56 + 36, 56, true, true},
      {"bubble_just_outside", 56 + 36.5, 56, false, true},
      {"bubble_corner", 2, 2, false, false},
      {"card_inner_corner", 4, 4, false, true},
      {"card_inset_border", 3.5, 300, false, false},
      {"card_bottom_edge", 200, 700 - 76, false, true},
      {"dock_strip_left", 100, 700 - 40, false, false},
      {"docked_bubble_centre", 424 - 42, 700 - 46, false, true},
      {"docked_bubble_edge", 424 - 42, 700 - 46 + 36, false, true},
      {"docked_bubble_outside", 424 - 42 - 37, 700 - 46 + 10, false, false},
      {"panel_right_border", 423, 300, false, false},
  };
  // Offsets and window sizes are multiplied by the scale while the scale is also passed in, so the
  // same logical shapes must come out at 1 and at 1.5.
  for (const double s : {1.0, 1.5}) {
    for (const auto& c : cases) {
      EXPECT_EQ(pointerOnBubble(c.dx * s, c.dy * s, 112 * s, 112 * s, s), c.onBubble) << c.name << " at " << s;
      EXPECT_EQ(pointerOnPanel(c.dx * s, c.dy * s, 424 * s, 700 * s, s), c.onPanel) << c.name << " at " << s;
    }
  }
}

}  // namespace
}  // namespace zelvo
