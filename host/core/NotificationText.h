#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

// The capability a freedesktop notification service announces when it reads
// a notification's body as markup (bold, links, images).
inline constexpr std::string_view kBodyMarkupCapability = "body-markup";

[[nodiscard]] bool readsBodyMarkup(const std::vector<std::string>& capabilities);

// The body a notification service is sent: escaped for a service that reads
// markup (a message's "<a href>" or "<img src>" is shown, never followed or
// loaded), as written for one that shows plain text.
std::string notificationBody(std::string_view body, bool serviceReadsMarkup);

}  // namespace zelvo
