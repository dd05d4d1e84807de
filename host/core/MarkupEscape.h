#pragma once

#include <string>
#include <string_view>

namespace zelvo {

// Which characters besides "&", "<" and ">" become entities.
enum class EscapeQuotes { No, Double };

// The text as entities where a markup reader would take it for markup, so
// it is shown as written; with EscapeQuotes::Double it also fits inside a
// double-quoted attribute.
std::string escapeMarkup(std::string_view text, EscapeQuotes quotes = EscapeQuotes::No);

}  // namespace zelvo
