#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

// Unicode scalar values from UTF-8 bytes. Invalid sequences become U+FFFD,
// one for each maximal ill-formed subpart (the usual lossy decoding).
std::u32string decodeUtf8Lossy(std::string_view bytes);
std::string encodeUtf8(std::u32string_view text);
// The bytes as valid UTF-8, invalid sequences replaced.
std::string toValidUtf8(std::string_view bytes);
[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// Strict UTF-16 → UTF-8: an unpaired surrogate makes the whole text invalid.
std::optional<std::string> utf16ToUtf8(std::u16string_view units);
std::u16string utf8ToUtf16(std::string_view utf8);

// The Unicode White_Space property.
[[nodiscard]] bool isWhiteSpace(char32_t c);
std::u32string_view trimWhiteSpace(std::u32string_view text);
// Trimmed at both ends; nullopt when nothing is left.
std::optional<std::string> trimmedOrNull(std::string_view utf8);

// The first `maxUnits` UTF-16 code units of the text, never splitting a
// surrogate pair.
std::string cutToUtf16Units(std::string_view utf8, std::size_t maxUnits);

}  // namespace zelvo
