/*
 * Picks the body sent to a notification service: markup-escaped, with quotes left as they are,
 * when its capability list includes body-markup, otherwise unchanged.
 */
#include "core/NotificationText.h"

#include <algorithm>

#include "core/MarkupEscape.h"

namespace zelvo {

bool readsBodyMarkup(const std::vector<std::string>& capabilities) {
  return std::find(capabilities.begin(), capabilities.end(), kBodyMarkupCapability) != capabilities.end();
}

std::string notificationBody(std::string_view body, bool serviceReadsMarkup) {
  return serviceReadsMarkup ? escapeMarkup(body) : std::string(body);
}

}  // namespace zelvo
