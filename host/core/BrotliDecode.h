#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/Result.h"

namespace zelvo {

// Decompresses one Brotli stream whose decoded size is known in advance (the
// document table records it), so the output is allocated exactly once.
Result<std::string> brotliDecode(std::span<const std::uint8_t> compressed, std::size_t decodedSize);

}  // namespace zelvo
