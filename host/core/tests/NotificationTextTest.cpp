/*
 * Checks how a notification body is prepared. notificationBody escapes text only when told the
 * service reads markup. readsBodyMarkup sets that flag from the capability list the service
 * announces.
 */
#include "core/NotificationText.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace zelvo {
namespace {

// Only &, < and > turn into entities for a markup reader; quotes, apostrophes and non-ASCII text
// pass untouched, and a plain-text service gets the body byte for byte.
TEST(NotificationText, BodyIsEscapedOnlyForAServiceThatReadsMarkup) {
  // body, sent to a markup reader, sent to a plain-text service
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {R"(<b>IT notice</b> <a href="http://attacker.example/">sign in</a> <img src="file:///etc/hostname">)",
       R"(&lt;b&gt;IT notice&lt;/b&gt; &lt;a href="http://attacker.example/"&gt;sign in&lt;/a&gt; &lt;img src="file:///etc/hostname"&gt;)",
       R"(<b>IT notice</b> <a href="http://attacker.example/">sign in</a> <img src="file:///etc/hostname">)"},
      {"Fish & chips at 1 > 2", "Fish &amp; chips at 1 &gt; 2", "Fish & chips at 1 > 2"},
      // Entities typed by the sender are shown as typed, not read.
      {"&lt;b&gt; &amp; &#60;", "&amp;lt;b&amp;gt; &amp;amp; &amp;#60;", "&lt;b&gt; &amp; &#60;"},
      {"Lunch at 12:30? \"My\" treat's", "Lunch at 12:30? \"My\" treat's", "Lunch at 12:30? \"My\" treat's"},
      {"Café — 東京 <😀>", "Café — 東京 &lt;😀&gt;", "Café — 東京 <😀>"},
      {"", "", ""},
  };
  // Each body goes through both modes so one input shows escaping on and off side by side.
  for (const auto& [body, markup, plain] : cases) {
    EXPECT_EQ(notificationBody(body, true), markup) << body;
    EXPECT_EQ(notificationBody(body, false), plain) << body;
  }
}

TEST(NotificationText, MarkupIsReadWhereTheServiceAnnouncesIt) {
  struct Case {
    std::vector<std::string> capabilities;
    bool reads;
  };
  // Only the exact name body-markup counts: a longer name or another letter case does not, and an
  // empty list reads as plain text.
  const Case cases[] = {
      {{"body", "body-markup", "actions"}, true},
      {{"body-markup"}, true},
      {{"body", "actions", "body-hyperlinks", "body-images"}, false},
      {{"body-markup-extra", "Body-Markup"}, false},
      {{}, false},
  };
  for (const auto& [capabilities, reads] : cases) {
    EXPECT_EQ(readsBodyMarkup(capabilities), reads) << capabilities.size();
  }
}

}  // namespace
}  // namespace zelvo
