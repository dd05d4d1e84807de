#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ScreenMapping.h"

namespace zelvo {
namespace {

// Two screens side by side as the toolkit reports them: a 1920-wide one at
// scale 1 and, right of it, a 1920-pixel-wide one at scale 1.5 (1280 logical).
const ScreenMapping kLeft{0, 0, 1920, 1080, 1};
const ScreenMapping kRight{1920, 0, 1280, 720, 1.5};

TEST(ScreenMapping, MapsLogicalPointsToTheWindowSystemsPixels) {
  struct Case {
    std::string name;
    ScreenMapping screen;
    double lx, ly;
    Point physical;
  };
  const std::vector<Case> cases{
      {"origin of the left screen", kLeft, 0, 0, {0, 0}},
      {"inside the left screen", kLeft, 1800, 900, {1800, 900}},
      {"origin of the right screen stays put", kRight, 1920, 0, {1920, 0}},
      // Distances within the screen scale; its corner does not: logical × scale
      // would put this at 2880 + 150 = 3030, past the desktop's right edge.
      {"inside the right screen", kRight, 2020, 100, {2070, 150}},
      {"far corner of the right screen", kRight, 3200, 720, {3840, 1080}},
      {"a screen below another", {0, 1080, 1280, 720, 1.5}, 100, 1180, {150, 1230}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toPhysical(c.screen, c.lx, c.ly), c.physical) << c.name;
    const auto back = toLogical(c.screen, c.physical);
    EXPECT_NEAR(back.x, c.lx, 1e-9) << c.name;
    EXPECT_NEAR(back.y, c.ly, 1e-9) << c.name;
  }
}

TEST(ScreenMapping, FindsTheScreenHoldingAPhysicalPoint) {
  const std::vector<ScreenMapping> screens{kLeft, kRight};
  EXPECT_EQ(screenAtPhysical(screens, {0, 0}), 0U);
  EXPECT_EQ(screenAtPhysical(screens, {1919, 1079}), 0U);
  EXPECT_EQ(screenAtPhysical(screens, {1920, 0}), 1U);
  EXPECT_EQ(screenAtPhysical(screens, {3839, 1079}), 1U);  // logical 3199, but physical pixels count here
  EXPECT_EQ(screenAtPhysical(screens, {3840, 0}), std::nullopt);
  EXPECT_EQ(screenAtPhysical(screens, {-1, 10}), std::nullopt);
  const WorkArea whole = physicalRect(kRight, 1920, 0, 1280, 720);
  EXPECT_EQ(whole.x, 1920);
  EXPECT_EQ(whole.width, 1920);
  EXPECT_EQ(whole.height, 1080);
}

}  // namespace
}  // namespace zelvo
