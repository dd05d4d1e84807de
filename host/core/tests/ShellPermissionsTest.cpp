/*
 * Checks the allowlist of shell operations: the named dragging, opener, event, notification,
 * visibility, scale and version calls pass. Window changes, other modules and unknown names are
 * refused.
 */
#include "core/ShellPermissions.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(ShellPermissions, UsedOperationsAreAllowed) {
  for (const auto* op : {"window.start_dragging", "opener.open_url", "opener.reveal_item", "event.listen",
                         "event.unlisten", "event.emit", "notification.permission_state", "notification.show",
                         "window.is_visible", "window.scale_factor", "app.version"}) {
    EXPECT_TRUE(isPermittedShellOperation(op)) << op;
  }
}

// A trailing space, upper case, a bare prefix or an empty name are all refused, so only whole
// names match.
TEST(ShellPermissions, WindowChangesAndUnknownsAreRefused) {
  for (const auto* op :
       {"window.set_position", "window.set_size", "window.show", "window.hide", "window.close",
        "window.set_ignore_cursor_events", "window.minimize", "window.set_always_on_top", "shell.execute",
        "fs.read_file", "", "window.", "window.start_dragging ", "WINDOW.START_DRAGGING", "toggle_panel"}) {
    EXPECT_FALSE(isPermittedShellOperation(op)) << op;
  }
}

}  // namespace
}  // namespace zelvo
