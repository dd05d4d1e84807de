#include "core/DownloadName.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/TextCodec.h"

namespace zelvo {
namespace {

constexpr std::string_view kFallbackName = "download";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isVisibleAsciiOrTab(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte < 0x7F);
  });
}

// Invisible format characters (Unicode's Cf) that can change how a name reads
// without showing themselves: the bidirectional marks, embeddings, overrides
// and isolates ("photo<RLO>gnp.js" shows as "photosj.png"), zero-width spaces,
// the byte-order mark, tags. The two joiners stay: scripts and emoji need them.
constexpr std::pair<char32_t, char32_t> kHiddenFormat[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200B},   {0x200E, 0x200F},
    {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

bool isHiddenFormat(char32_t c) {
  return std::any_of(std::begin(kHiddenFormat), std::end(kHiddenFormat),
                     [c](const auto& range) { return c >= range.first && c <= range.second; });
}

bool isReplaced(char32_t c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F) || isHiddenFormat(c)) return true;
  return std::u32string_view(U"<>:\"|?*").find(c) != std::u32string_view::npos;
}

// Windows drops dots and spaces at the end of a name, and a leading dot hides
// a file elsewhere; trimmed in any mix, so the name shown is the name saved.
bool isTrimmed(char32_t c) { return c == U'.' || isWhiteSpace(c); }

std::u32string_view trimEnds(std::u32string_view name) {
  while (!name.empty() && isTrimmed(name.front())) name.remove_prefix(1);
  while (!name.empty() && isTrimmed(name.back())) name.remove_suffix(1);
  return name;
}

}  // namespace

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string cleanDownloadName(std::string_view decodedUtf8) {
  std::u32string name = decodeUtf8Lossy(decodedUtf8);
  // Only the last path component.
  if (const auto separator = name.find_last_of(U"/\\"); separator != std::u32string::npos) {
    name.erase(0, separator + 1);
  }
  std::replace_if(name.begin(), name.end(), isReplaced, U'_');
  const std::u32string_view trimmed = trimEnds(name);
  if (trimmed.empty()) return std::string(kFallbackName);
  // Trimmed again after the cut, which can end the name in a dot or a space.
  return encodeUtf8(trimEnds(trimmed.substr(0, kMaxDownloadNameLength)));
}

Result<std::string> downloadNameFromHeader(const std::optional<std::string>& headerValue) {
  if (!headerValue || !isVisibleAsciiOrTab(*headerValue)) return Failure{std::string(kMissingFileName)};
  return cleanDownloadName(percentDecode(*headerValue));
}

std::string collisionName(std::string_view name, std::uint64_t counter) {
  std::string_view stem = name;
  std::string extension;
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos) {
    stem = name.substr(0, dot);
    extension = "." + std::string(name.substr(dot + 1));
  }
  if (stem.empty()) stem = kFallbackName;
  return std::string(stem) + " (" + std::to_string(counter) + ")" + extension;
}

}  // namespace zelvo
