#include "SleepWatch.h"

#include <QPointer>

#include "DesktopHost.h"
#include "WindowSet.h"
#include "platform/Platform.h"

namespace zelvo {

SleepWatch::SleepWatch(DesktopHost& host) : QObject(&host), host_(host) {
  // The system's watch can outlast this object on the way out.
  auto watched = platform::watchSleep([watch = QPointer<SleepWatch>(this)](bool asleep) {
    if (watch) watch->changed(asleep);
  });
  // Without it the pages still notice a dead stream by its silence.
  if (!watched) logError("not watching for sleep and wake-up: " + watched.error());
}

void SleepWatch::changed(bool asleep) {
  const QString name = asleep ? QStringLiteral("system:sleep") : QStringLiteral("system:resume");
  for (const auto& config : windowSet()) (void)host_.sendEvent(QString::fromUtf8(config.label), name, nullptr);
}

}  // namespace zelvo
