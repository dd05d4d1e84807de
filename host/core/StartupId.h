#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelvo {

// The X server time a startup-notification id was made at: such ids end in
// "_TIME" and the time in decimal (the freedesktop startup-notification
// convention). A window manager lets a window take the focus from a click
// made no earlier, so activating with this time follows its rules. nullopt
// for an id without one (then the window manager decides by its own rules).
std::optional<std::uint32_t> startupIdTime(std::string_view id);

}  // namespace zelvo
