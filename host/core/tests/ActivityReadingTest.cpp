#include "core/ActivityReading.h"

#include <gtest/gtest.h>

#include "core/TextCodec.h"

namespace zelvo {
namespace {

TEST(IdleSeconds, WholeSecondsAcrossTheTickCounterWrap) {
  struct Case {
    std::uint32_t now;
    std::uint32_t last;
    std::uint64_t seconds;
  };
  const Case cases[] = {
      {10'000, 10'000, 0},
      {10'999, 10'000, 0},
      {11'000, 10'000, 1},
      {4'000'000'000U, 1'000, 3'999'999},
      // The counter wrapped 49.7 days after boot: now is small, the last input was just before the wrap.
      {1'500, 0xFFFFFFFFU - 2'499, 4},
      {0, 0xFFFFFFFFU, 0},
      {999, 0xFFFFFFFFU, 1},
      // The largest difference the counter can express.
      {0xFFFFFFFFU, 0, 4'294'967},
  };
  for (const auto& c : cases) EXPECT_EQ(idleSecondsFromTicks(c.now, c.last), c.seconds) << c.now << " " << c.last;
}

TEST(DisplayName, FileDescriptionElseTheFileNameWithoutExtension) {
  struct Case {
    std::optional<std::u16string> description;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {u"Notepad", R"(C:\Windows\System32\notepad.exe)", "Notepad"},
      {std::u16string(u"Microsoft Edge\0\0", 16), R"(C:\Program Files\msedge.exe)", "Microsoft Edge"},
      {std::nullopt, R"(C:\Tools\notepad2.exe)", "notepad2"},
      {u"", R"(C:\Tools\notepad2.exe)", "notepad2"},
      {std::u16string(u"\0\0", 2), R"(C:\Tools\notepad2.exe)", "notepad2"},
      {std::u16string(u"\xD800x"), R"(C:\Tools\bad.exe)", "bad"},  // not valid UTF-16
      {u"  Spaced  ", R"(C:\x.exe)", "  Spaced  "},                // trimmed later, with the title
      {std::nullopt, R"(C:\Tools\archive.tar.exe)", "archive.tar"},
      {std::nullopt, R"(C:\Tools\noextension)", "noextension"},
      {std::nullopt, "/usr/bin/gnome-text-editor", "gnome-text-editor"},
      {std::nullopt, "/opt/app/.hidden", ".hidden"},
      {u"Caf\u00e9 \U0001F600", R"(C:\cafe.exe)", "Caf\xC3\xA9 \xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(displayNameFromDescription(c.description, c.path), c.expected) << c.path;
}

TEST(DisplayName, VersionResourceQuery) {
  EXPECT_EQ(fileDescriptionQuery(0x0409, 0x04B0), u"\\StringFileInfo\\040904b0\\FileDescription");
  EXPECT_EQ(fileDescriptionQuery(0x0000, 0xFFFF), u"\\StringFileInfo\\0000ffff\\FileDescription");
}

TEST(DisplayName, FrameHostIsComparedAsWritten) {
  EXPECT_TRUE(isFrameHost(R"(C:\Windows\System32\ApplicationFrameHost.exe)"));
  EXPECT_FALSE(isFrameHost(R"(C:\Windows\System32\applicationframehost.exe)"));
  EXPECT_FALSE(isFrameHost(R"(C:\Windows\System32\ApplicationFrameHost.exe.bak)"));
}

TEST(Reading, TrimsAndNullsEmptyTextsAndKeepsTheKeyOrder) {
  EXPECT_EQ(makeReading("  Firefox ", " Inbox — Mail ", 7), (ActivityReading{"Firefox", "Inbox \xE2\x80\x94 Mail", 7}));
  EXPECT_EQ(makeReading("Terminal", "   \t", 0), (ActivityReading{"Terminal", std::nullopt, 0}));
  EXPECT_EQ(makeReading("\xE2\x80\x83", "Title", 0), (ActivityReading{std::nullopt, "Title", 0}));
  EXPECT_EQ(activityJson({"Firefox", std::nullopt, 12}),
            R"({"activeApp":"Firefox","windowTitle":null,"idleSeconds":12})");
  EXPECT_EQ(activityJson({}), R"({"activeApp":null,"windowTitle":null,"idleSeconds":0})");
}

TEST(TextCodec, Utf16IsStrictAndTitlesAreCutToTheirBuffer) {
  EXPECT_EQ(utf16ToUtf8(u"abc"), "abc");
  EXPECT_EQ(utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t{0xDC00})), std::nullopt);
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t{0xD83D})), std::nullopt);

  const std::string ascii(300, 'a');
  EXPECT_EQ(cutToUtf16Units(ascii, kMaxTitleUnits), std::string(254, 'a'));
  // 253 units then an emoji (two units): the pair is not split.
  const std::string emoji = std::string(253, 'a') + "\xF0\x9F\x98\x80";
  EXPECT_EQ(cutToUtf16Units(emoji, kMaxTitleUnits), std::string(253, 'a'));
  EXPECT_EQ(cutToUtf16Units("short", kMaxTitleUnits), "short");
}

TEST(TextCodec, LossyUtf8ReplacesEachMaximalSubpart) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xFF", "\xEF\xBF\xBD"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                                              // truncated: one replacement
      {"\xE2\x82x", "\xEF\xBF\xBDx"},                                            // interrupted
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an encoded surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(toValidUtf8(in), out);
}

}  // namespace
}  // namespace zelvo
