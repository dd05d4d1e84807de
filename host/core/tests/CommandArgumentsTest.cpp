#include "core/CommandArguments.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelvo {
namespace {

using nlohmann::json;

struct DecodeCase {
  const char* command;
  const char* arguments;  // JSON text
  const char* expected;   // decoded JSON, or the failure text
  bool ok;
};

class DecodeArguments : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeArguments, AnswersDecodedObjectOrExactFailure) {
  const auto& c = GetParam();
  const auto command = findCommand(c.command);
  ASSERT_TRUE(command.has_value()) << c.command;
  const auto result = decodeArguments(*command, json::parse(c.arguments));
  ASSERT_EQ(result.ok(), c.ok) << (result.ok() ? result.value().dump() : result.error());
  if (c.ok) {
    EXPECT_EQ(result.value(), json::parse(c.expected));
  } else {
    EXPECT_EQ(result.error(), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeArguments,
    testing::Values(
        DecodeCase{"toggle_panel", "null", "{}", true}, DecodeCase{"toggle_panel", R"({"ignored":1})", "{}", true},
        DecodeCase{"set_unread", R"({"count":3})", R"({"count":3})", true},
        DecodeCase{"set_unread", R"({"count":3.0})", R"({"count":3.0})", true},
        DecodeCase{"set_unread", R"({"count":4294967295})", R"({"count":4294967295})", true},
        DecodeCase{"set_unread", "{}", "command set_unread missing required key count", false},
        DecodeCase{"set_unread", R"({"count":-1})",
                   "invalid args `count` for command `set_unread`: invalid type: number -1, expected a "
                   "non-negative 32-bit integer",
                   false},
        DecodeCase{"set_unread", R"({"count":4294967296})",
                   "invalid args `count` for command `set_unread`: invalid type: number 4294967296, expected a "
                   "non-negative 32-bit integer",
                   false},
        DecodeCase{"set_unread", R"({"count":1.5})",
                   "invalid args `count` for command `set_unread`: invalid type: number 1.5, expected a "
                   "non-negative 32-bit integer",
                   false},
        DecodeCase{"set_unread", R"({"count":"3"})",
                   "invalid args `count` for command `set_unread`: invalid type: string \"3\", expected a "
                   "non-negative 32-bit integer",
                   false},
        DecodeCase{"set_monitoring", R"({"active":1})",
                   "invalid args `active` for command `set_monitoring`: invalid type: number 1, expected a boolean",
                   false},
        DecodeCase{"set_panel_expanded", R"({"expanded":null})",
                   "invalid args `expanded` for command `set_panel_expanded`: invalid type: null null, expected a "
                   "boolean",
                   false},
        // The first missing key in declaration order is the one named.
        DecodeCase{"resize_panel", R"({"width":500,"height":600,"fromLeft":false,"fromTop":true})",
                   "command resize_panel missing required key done", false},
        DecodeCase{"resize_panel", R"({"height":600})", "command resize_panel missing required key width", false},
        DecodeCase{"resize_panel",
                   R"({"width":500.5,"height":600,"fromLeft":false,"fromTop":true,"done":true,"extra":"x"})",
                   R"({"width":500.5,"height":600,"fromLeft":false,"fromTop":true,"done":true})", true},
        DecodeCase{"set_unread", "[3]",
                   "invalid args for command set_unread: expected an object of named arguments, got array [3]",
                   false}));

TEST(DecodeArgumentsBytes, ValueCommandCalledWithBytesNamesItsFirstKey) {
  const auto result = decodeArguments(*findCommand("set_unread"), BytesPayload{});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "command set_unread expected a value for key count but the IPC call used a bytes payload");
}

TEST(DecodeArgumentsBytes, ByteCommandAcceptsBytes) {
  const auto command = findCommand("save_download");
  ASSERT_TRUE(command && command->takesBytes);
  EXPECT_TRUE(decodeArguments(*command, BytesPayload{{{"x-file-name", "a.txt"}}}).ok());
}

TEST(CommandCatalogue, UnknownNamesAreNotCommands) {
  for (const auto* name : {"", "Toggle_panel", "toggle_panel ", "window.start_dragging", "quit"}) {
    EXPECT_FALSE(findCommand(name).has_value()) << name;
  }
}

}  // namespace
}  // namespace zelvo
