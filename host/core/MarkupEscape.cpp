/*
 * Replaces &, < and > with entities, and double quotes too when asked, copying every other byte
 * unchanged, so UTF-8 text passes through intact.
 */
#include "core/MarkupEscape.h"

namespace zelvo {

std::string escapeMarkup(std::string_view text, EscapeQuotes quotes) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        // Single quotes are never escaped, so the result fits only double-quoted attributes.
        if (quotes == EscapeQuotes::Double) {
          out += "&quot;";
        } else {
          out += c;
        }
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace zelvo
