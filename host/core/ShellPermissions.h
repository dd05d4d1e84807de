#pragma once

#include <string_view>

namespace zelvo {

// Shell operations are named "group.operation" (for example
// "window.start_dragging"). The documents may call only the operations on
// this list; in particular nothing that moves, resizes, shows or hides a
// window — those changes go through the host's own commands.
bool isPermittedShellOperation(std::string_view name);

}  // namespace zelvo
