/*
 * Builds the tray tooltip from the product name and the unread count.
 */
#include "core/UnreadTooltip.h"

#include "core/AppIdentity.h"

namespace zelvo {

std::string unreadTooltip(std::uint32_t count) {
  std::string text(kProductName);
  // Zero shows only the name.
  if (count == 0) return text;
  text += " \u2014 ";
  text += count == 1 ? "1 unread message" : std::to_string(count) + " unread messages";
  return text;
}

}  // namespace zelvo
