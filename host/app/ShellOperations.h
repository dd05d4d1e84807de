#pragma once

#include "Bridge.h"

namespace zelvo {

class DesktopHost;

// The shell operations a document may call directly ("window.start_dragging",
// "opener.open_url", …). The caller has already checked the permission list.
void runShellOperation(DesktopHost& host, const CommandCall& call, const CommandReply& reply);

}  // namespace zelvo
