#include "core/BrotliDecode.h"

#include <brotli/decode.h>

namespace zelvo {

Result<std::string> brotliDecode(std::span<const std::uint8_t> compressed, std::size_t decodedSize) {
  std::string out(decodedSize, '\0');
  std::size_t written = decodedSize;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the char buffer viewed as bytes
  auto* target = reinterpret_cast<std::uint8_t*>(out.data());
  const auto status = BrotliDecoderDecompress(compressed.size(), compressed.data(), &written, target);
  if (status != BROTLI_DECODER_RESULT_SUCCESS) {
    return Failure{"corrupt compressed document"};
  }
  if (written != decodedSize) {
    return Failure{"compressed document has the wrong size"};
  }
  return out;
}

}  // namespace zelvo
