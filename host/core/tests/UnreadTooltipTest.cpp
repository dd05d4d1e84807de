#include "core/UnreadTooltip.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(UnreadTooltip, SingularPluralAndReset) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "Zelvo Chat"},
      {1, "Zelvo Chat \u2014 1 unread message"},
      {2, "Zelvo Chat \u2014 2 unread messages"},
      {4294967295U, "Zelvo Chat \u2014 4294967295 unread messages"},
  };
  for (const auto& [count, text] : cases) EXPECT_EQ(unreadTooltip(count), text) << count;
}

}  // namespace
}  // namespace zelvo
