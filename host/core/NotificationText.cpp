#include "core/NotificationText.h"

#include <algorithm>

namespace zelvo {

bool readsBodyMarkup(const std::vector<std::string>& capabilities) {
  return std::find(capabilities.begin(), capabilities.end(), kBodyMarkupCapability) != capabilities.end();
}

std::string escapeMarkup(std::string_view text) {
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
      default:
        out += c;
    }
  }
  return out;
}

std::string notificationBody(std::string_view body, bool serviceReadsMarkup) {
  return serviceReadsMarkup ? escapeMarkup(body) : std::string(body);
}

}  // namespace zelvo
