#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelvo {

// One file of the built UI: its request path and its Brotli-compressed bytes.
struct DocumentEntry {
  std::string_view path;
  std::span<const std::uint8_t> compressed;
  std::size_t size;  // decoded size in bytes
};

// The read-only path → bytes table compiled into the program.
class DocumentTable {
 public:
  explicit DocumentTable(std::span<const DocumentEntry> entries) : entries_(entries) {}

  // The entry answering a request path: the path itself, then with ".html",
  // then with "/index.html" appended. A path that names no file (its last
  // segment has no extension) is a client route loaded as a whole page and is
  // answered with the panel document; anything else is a miss.
  [[nodiscard]] const DocumentEntry* resolve(std::string_view requestPath) const;

  [[nodiscard]] const DocumentEntry* find(std::string_view path) const;
  [[nodiscard]] std::span<const DocumentEntry> entries() const { return entries_; }

 private:
  std::span<const DocumentEntry> entries_;
};

// The table generated from the built documents, and the policy they are
// served under (both produced by the documents build).
const DocumentTable& builtInDocuments();
std::string_view builtInContentSecurityPolicy();

}  // namespace zelvo
