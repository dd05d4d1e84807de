#include "UserPresenceWatch.h"

#include "DesktopHost.h"
#include "WindowSet.h"
#include "core/UserPresence.h"
#include "platform/Platform.h"

namespace zelvo {

UserPresenceWatch::UserPresenceWatch(DesktopHost& host) : QObject(&host), host_(host) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &UserPresenceWatch::read);
  read();
}

void UserPresenceWatch::read() {
  const auto idle = platform::idleState();
  const auto reading = readPresence(idle.idleSeconds, idle.screenSaverActive);
  if (reading.away != away_) {
    away_ = reading.away;
    (void)host_.sendEvent(QString::fromUtf8(kBubble), QStringLiteral("user:away"), away_);
  }
  timer_.start(reading.readAgainIn);
}

}  // namespace zelvo
