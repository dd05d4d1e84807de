#include "core/CspInjection.h"

#include <algorithm>
#include <cctype>

#include "core/MarkupEscape.h"

namespace zelvo {
namespace {

// Position just after the opening <head ...> tag, or npos.
std::size_t afterHeadTag(std::string_view html) {
  for (std::size_t i = html.find('<'); i != std::string_view::npos; i = html.find('<', i + 1)) {
    const auto rest = html.substr(i + 1);
    if (rest.size() < 4) break;
    const bool isHead = std::equal(rest.begin(), rest.begin() + 4, "head",
                                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    // "<header" must not count as "<head".
    if (isHead && (rest.size() == 4 || rest[4] == '>' || std::isspace(static_cast<unsigned char>(rest[4])) != 0)) {
      const auto close = html.find('>', i);
      return close == std::string_view::npos ? std::string_view::npos : close + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string injectContentSecurityPolicy(std::string_view html, std::string_view policy) {
  const std::string meta =
      R"(<meta http-equiv="Content-Security-Policy" content=")" + escapeMarkup(policy, EscapeQuotes::Double) + R"(">)";
  const auto at = afterHeadTag(html);
  std::string out;
  out.reserve(html.size() + meta.size());
  if (at == std::string_view::npos) {
    // No head element: the policy still leads the document.
    out.append(meta).append(html);
  } else {
    out.append(html.substr(0, at)).append(meta).append(html.substr(at));
  }
  return out;
}

}  // namespace zelvo
