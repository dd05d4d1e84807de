#include "core/DocumentTable.h"

#include <array>

#include <gtest/gtest.h>

#include "core/BrotliDecode.h"

namespace zelvo {
namespace {

// "hello" compressed by brotli (quality 11).
constexpr std::array<std::uint8_t, 9> kHello{0x0b, 0x02, 0x80, 0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x03};

constexpr std::array<DocumentEntry, 5> kEntries{{
    {"/index.html", kHello, 5},
    {"/bubble.html", kHello, 5},
    {"/docs/index.html", kHello, 5},
    {"/assets/main.js", kHello, 5},
    {"/logo.png", kHello, 5},
}};

TEST(DocumentTable, ResolvesWithFallbacks) {
  const DocumentTable table{kEntries};
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "/index.html"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/bubble", "/bubble.html"},
      {"/bubble.html", "/bubble.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/assets/main.js", "/assets/main.js"},
      // Client routes loaded as a whole page get the panel document.
      {"/login", "/index.html"},
      {"/chat/42", "/index.html"},
      {"/settings/", "/index.html"},
  };
  for (const auto& [request, expected] : cases) {
    const auto* entry = table.resolve(request);
    ASSERT_NE(entry, nullptr) << request;
    EXPECT_EQ(entry->path, expected) << request;
  }
}

TEST(DocumentTable, FilesOutsideTheTableAreMisses) {
  const DocumentTable table{kEntries};
  for (const auto* request :
       {"/missing.js", "/assets/main.js.map", "/assets/nope", "/../index.html.bak", "/logo.png/x.png", "/INDEX.HTML"}) {
    EXPECT_EQ(table.resolve(request), nullptr) << request;
  }
}

TEST(BrotliDecode, DecodesAndRejectsDamage) {
  const auto ok = brotliDecode(kHello, 5);
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok.value(), "hello");

  auto truncated = std::span(kHello).first(6);
  EXPECT_FALSE(brotliDecode(truncated, 5).ok());
  auto damaged = kHello;
  damaged[0] = 0xff;  // a stream header no encoder writes
  EXPECT_FALSE(brotliDecode(damaged, 5).ok());
  EXPECT_FALSE(brotliDecode(kHello, 4).ok()) << "a table entry with the wrong size must not be served";
  EXPECT_FALSE(brotliDecode(kHello, 6).ok());
}

}  // namespace
}  // namespace zelvo
