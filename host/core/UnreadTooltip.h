#pragma once

#include <cstdint>
#include <string>

namespace zelvo {

// The tray tooltip for an unread total: "Zelvo Chat — 3 unread messages".
std::string unreadTooltip(std::uint32_t count);

}  // namespace zelvo
