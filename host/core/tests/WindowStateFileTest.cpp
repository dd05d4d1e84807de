#include "core/WindowStateFile.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(WindowStateFile, RoundTrips) {
  const WindowPositions positions{{"bubble", {1784, 904}}, {"panel", {-1200, 30}}, {"monitor", {845, 8}}};
  EXPECT_EQ(parseWindowPositions(serializeWindowPositions(positions)), positions);
}

TEST(WindowStateFile, DamagedContentKeepsWhatIsSound) {
  const std::pair<const char*, WindowPositions> cases[] = {
      {"", {}},
      {"not json", {}},
      {"[1,2]", {}},
      {R"({"bubble":{"x":1,"y":2}})", {{"bubble", {1, 2}}}},
      {R"({"bubble":{"x":1},"panel":{"x":3,"y":4}})", {{"panel", {3, 4}}}},
      {R"({"bubble":{"x":"1","y":2}})", {}},
      {R"({"bubble":{"x":1.5,"y":2}})", {}},
      {R"({"bubble":{"x":99999999999,"y":2}})", {}},
      {R"({"bubble":{"x":-5,"y":-7,"width":100}})", {{"bubble", {-5, -7}}}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseWindowPositions(text), expected) << text;
}

}  // namespace
}  // namespace zelvo
