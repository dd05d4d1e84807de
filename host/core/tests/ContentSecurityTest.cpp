#include <gtest/gtest.h>

#include "core/ContentType.h"
#include "core/CspInjection.h"

namespace zelvo {
namespace {

constexpr std::string_view kPolicy = "default-src 'self'; script-src 'self'";
const std::string kMeta =
    R"(<meta http-equiv="Content-Security-Policy" content="default-src 'self'; script-src 'self'">)";

TEST(CspInjection, PolicyLeadsTheHead) {
  struct Case {
    std::string html;
    std::string expected;
  };
  const Case cases[] = {
      {"<!doctype html><html><head><script src=\"/a.js\"></script></head></html>",
       "<!doctype html><html><head>" + kMeta + "<script src=\"/a.js\"></script></head></html>"},
      {"<HTML><HEAD lang=\"en\"><title>x</title></HEAD>",
       "<HTML><HEAD lang=\"en\">" + kMeta + "<title>x</title></HEAD>"},
      // <header> in the body is not the head.
      {"<html><head></head><body><header>", "<html><head>" + kMeta + "</head><body><header>"},
      {"<body>no head</body>", kMeta + "<body>no head</body>"},
      {"", kMeta},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(injectContentSecurityPolicy(c.html, kPolicy), c.expected) << c.html;
  }
}

TEST(CspInjection, PolicyCannotBreakOutOfTheAttribute) {
  const auto html = injectContentSecurityPolicy("<head>", "x\"><script>alert(1)</script>");
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("&quot;&gt;&lt;script&gt;"), std::string::npos);
}

TEST(ContentType, ByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/main-abc.js", "text/javascript"},
      {"/assets/pdf.worker-x.mjs", "text/javascript"},
      {"/assets/app.css", "text/css"},
      {"/favicon.svg", "image/svg+xml"},
      {"/logo.png", "image/png"},
      {"/sw.js", "text/javascript"},
      {"/dir.v2/noext", "application/octet-stream"},
      {"/", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(contentTypeFor(path), type) << path;
}

}  // namespace
}  // namespace zelvo
