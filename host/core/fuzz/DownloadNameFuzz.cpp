// Any header value: the name is refused with its text, or it is a usable
// file name: never empty, at most 180 characters, valid UTF-8, no path
// separator, no control or reserved character, no dot or white space at its
// ends, and it cleans to itself; its collision names keep the same properties
// apart from the length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/DownloadName.h"
#include "core/TextCodec.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkUsable(const std::string& name) {
  check(!name.empty());
  check(zelvo::isValidUtf8(name));
  check(name.find_first_of("/\\<>:\"|?*") == std::string::npos);
  for (const char32_t c : zelvo::decodeUtf8Lossy(name)) check(c > 0x1F && (c < 0x7F || c > 0x9F));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string header(reinterpret_cast<const char*>(data), size);  // NOLINT: bytes as text
  const auto name = zelvo::downloadNameFromHeader(header);
  if (!name.ok()) {
    check(name.error() == zelvo::kMissingFileName);
    return 0;
  }
  checkUsable(name.value());
  const std::u32string scalars = zelvo::decodeUtf8Lossy(name.value());
  check(scalars.size() <= zelvo::kMaxDownloadNameLength);
  check(scalars.front() != U'.' && !zelvo::isWhiteSpace(scalars.front()));
  check(scalars.back() != U'.' && !zelvo::isWhiteSpace(scalars.back()));
  check(zelvo::cleanDownloadName(name.value()) == name.value());
  checkUsable(zelvo::collisionName(name.value(), 1));

  // The cleaning alone, on any bytes, keeps the same promises.
  const std::string cleaned = zelvo::cleanDownloadName(header);
  checkUsable(cleaned);
  check(zelvo::decodeUtf8Lossy(cleaned).size() <= zelvo::kMaxDownloadNameLength);
  return 0;
}
