/*
 * Answers request paths from the compiled-in table of built UI files, searched linearly for an
 * exact path. resolve tries several spellings of a path before falling back to the panel document
 * for client routes.
 */
#include "core/DocumentTable.h"

#include <algorithm>

namespace zelvo {
namespace {

constexpr std::string_view kPanelDocument = "/index.html";

// True when the final segment has no dot and the path is outside /assets/: "/settings/general" is
// a route, "/app.js" and "/assets/logo" are not.
bool looksLikeClientRoute(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return last.find('.') == std::string_view::npos && !path.starts_with("/assets/");
}

}  // namespace

const DocumentEntry* DocumentTable::find(std::string_view path) const {
  const auto it =
      std::find_if(entries_.begin(), entries_.end(), [path](const DocumentEntry& e) { return e.path == path; });
  return it == entries_.end() ? nullptr : &*it;
}

const DocumentEntry* DocumentTable::resolve(std::string_view requestPath) const {
  std::string path(requestPath.empty() ? "/" : requestPath);
  if (path.front() != '/') path.insert(path.begin(), '/');

  if (const auto* hit = find(path)) return hit;
  if (const auto* hit = find(path + ".html")) return hit;
  // Trailing slashes go first, so "/docs/" looks up "/docs/index.html".
  std::string_view base(path);
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  if (const auto* hit = find(std::string(base) + "/index.html")) return hit;
  if (looksLikeClientRoute(path)) return find(kPanelDocument);
  return nullptr;
}

}  // namespace zelvo
