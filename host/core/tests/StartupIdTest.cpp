/*
 * Checks startupIdTime: the digits after the last _TIME in an id become a nonzero 32-bit time.
 * Overflow, signs, stray characters and ids without the marker give nullopt.
 */
#include "core/StartupId.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(StartupId, TheTimeAtTheEnd) {
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"dunst-1234-host-0_TIME48213577", 48213577},
      {"a_TIME1_TIME99", 99},
      {"_TIME4294967295", 4294967295U},
      {"_TIME4294967296", std::nullopt},
      {"_TIME0", std::nullopt},
      {"_TIME", std::nullopt},
      {"_TIME12a", std::nullopt},
      {"_TIME-5", std::nullopt},
      {"_TIME+5", std::nullopt},
      {"wayland:9f3c0b7e", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [id, time] : cases) EXPECT_EQ(startupIdTime(id), time) << id;
}

}  // namespace
}  // namespace zelvo
