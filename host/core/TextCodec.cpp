/*
 * Converts text between UTF-8, UTF-32 and UTF-16, and trims or cuts it by scalar values.
 * Everything except strict UTF-16 input goes through decodeUtf8Lossy first, so invalid bytes are
 * already U+FFFD before any other step, and encodeUtf8 turns the scalar values back into bytes.
 */
#include "core/TextCodec.h"

#include <array>
#include <cstdint>

namespace zelvo {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool inRange(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

}  // namespace

std::u32string decodeUtf8Lossy(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += static_cast<char32_t>(lead);
      ++i;
      continue;
    }
    // Length of the sequence and the allowed range of its second byte.
    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    char32_t value = 0;
    // Continuation bytes, C0, C1 and F5 to FF never start a valid sequence and fall to the else
    // branch.
    if (inRange(lead, 0xC2, 0xDF)) {
      length = 2;
      value = lead & 0x1FU;
    } else if (inRange(lead, 0xE0, 0xEF)) {
      length = 3;
      value = lead & 0x0FU;
      // Narrowing the second byte rejects overlong forms: E0 followed by a byte below A0 would
      // encode a value under U+0800.
      if (lead == 0xE0) secondLow = 0xA0;
      if (lead == 0xED) secondHigh = 0x9F;  // no surrogates
    } else if (inRange(lead, 0xF0, 0xF4)) {
      length = 4;
      value = lead & 0x07U;
      // Likewise F0 followed by a byte below 90 would encode a value under U+10000.
      if (lead == 0xF0) secondLow = 0x90;
      if (lead == 0xF4) secondHigh = 0x8F;  // nothing above U+10FFFF
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t taken = 1;
    bool complete = true;
    // A bad or missing continuation byte ends the loop without being consumed, so it is read again
    // as a lead byte: E2 82 41 decodes to U+FFFD and then 'A'.
    for (; taken < length; ++taken) {
      if (i + taken >= bytes.size()) {
        complete = false;
        break;
      }
      const auto next = static_cast<unsigned char>(bytes[i + taken]);
      const bool fits = taken == 1 ? inRange(next, secondLow, secondHigh) : inRange(next, 0x80, 0xBF);
      if (!fits) {
        complete = false;
        break;
      }
      value = (value << 6U) | (next & 0x3FU);
    }
    out += complete ? value : kReplacement;
    i += taken;
  }
  return out;
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // Surrogates and values above U+10FFFF are not scalar values, so they are written as U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0U | (c >> 6U));
      out += static_cast<char>(0x80U | (c & 0x3FU));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0U | (c >> 12U));
      out += static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
      out += static_cast<char>(0x80U | (c & 0x3FU));
    } else {
      out += static_cast<char>(0xF0U | (c >> 18U));
      out += static_cast<char>(0x80U | ((c >> 12U) & 0x3FU));
      out += static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
      out += static_cast<char>(0x80U | (c & 0x3FU));
    }
  }
  return out;
}

std::string toValidUtf8(std::string_view bytes) { return encodeUtf8(decodeUtf8Lossy(bytes)); }

// Valid UTF-8 survives the decode and re-encode unchanged, while any replaced sequence changes the
// bytes, so equality means valid.
bool isValidUtf8(std::string_view bytes) { return toValidUtf8(bytes) == bytes; }

std::optional<std::string> utf16ToUtf8(std::u16string_view units) {
  std::u32string text;
  text.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate needs a low one right after it; D83D DE00 gives 0x10000 + (0x3D << 10) +
      // 0x200 = U+1F600.
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
      text += static_cast<char32_t>(0x10000 + ((unit - 0xD800U) << 10U) + (units[i + 1] - 0xDC00U));
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    } else {
      text += static_cast<char32_t>(unit);
    }
  }
  return encodeUtf8(text);
}

// Lossy, unlike utf16ToUtf8: invalid bytes become U+FFFD rather than failing the whole text.
std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  for (const char32_t c : decodeUtf8Lossy(utf8)) {
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10U));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FFU));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

bool isWhiteSpace(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // U+2000 to U+200A, the rest of the property, are checked as one range.
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The result points into the caller's text, which must outlive it.
std::u32string_view trimWhiteSpace(std::u32string_view text) {
  while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string> trimmedOrNull(std::string_view utf8) {
  // text must stay alive until encoding, since trimmed is a view into it.
  const std::u32string text = decodeUtf8Lossy(utf8);
  const auto trimmed = trimWhiteSpace(text);
  if (trimmed.empty()) return std::nullopt;
  return encodeUtf8(trimmed);
}

std::string cutToUtf16Units(std::string_view utf8, std::size_t maxUnits) {
  const std::u32string text = decodeUtf8Lossy(utf8);
  std::size_t units = 0;
  std::size_t keep = 0;
  // Stops at the first scalar that would overflow, so with maxUnits 3, 'a' followed by two U+1F600
  // keeps 'a' and one U+1F600; each invalid byte sequence counts as one unit, as U+FFFD.
  for (; keep < text.size(); ++keep) {
    const std::size_t width = text[keep] >= 0x10000 ? 2 : 1;
    if (units + width > maxUnits) break;
    units += width;
  }
  return encodeUtf8(std::u32string_view(text).substr(0, keep));
}

}  // namespace zelvo
