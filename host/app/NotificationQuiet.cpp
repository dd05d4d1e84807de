/*
 * Tracks whether notifications keep quiet: a user pause, held as an end time in ms since the epoch
 * and mirrored to a file in the config directory, and the desktop's do-not-disturb flag. Every
 * change goes through pauseUntil, end or setInhibited, which call announce to send the state to
 * each window and emit changed. A single-shot timer wakes at the pause's end, capped at about 24
 * days, and hands back to pauseUntil, which either re-arms or ends.
 */
#include "NotificationQuiet.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "DesktopHost.h"
#include "WindowSet.h"
#include "core/NotificationPause.h"
#include "platform/Platform.h"

namespace zelvo {
namespace {

// Without a config directory there is no file, and loading and storing do nothing.
std::optional<std::filesystem::path> pauseFile() {
  const auto folder = platform::configDirectory();
  if (!folder) return std::nullopt;
  return *folder / std::string(kNotificationPauseFileName);
}

std::optional<std::int64_t> loadPause() {
  const auto path = pauseFile();
  if (!path) return std::nullopt;
  std::ifstream file(*path, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  return parseNotificationPause(text.str());
}

// No end time removes the file; errors from remove and create_directories are ignored, and only a
// failed write is logged.
void storePause(std::optional<std::int64_t> until) {
  const auto path = pauseFile();
  if (!path) return;
  std::error_code error;
  if (!until) {
    std::filesystem::remove(*path, error);
    return;
  }
  std::filesystem::create_directories(path->parent_path(), error);
  std::ofstream file(*path, std::ios::binary | std::ios::trunc);
  file << serializeNotificationPause(*until);
  file.close();
  // Closing first makes a failed flush show in the stream state.
  if (!file) logError("could not keep the notification pause in " + path->string());
}

// A timer cannot wait longer than an int of milliseconds (about 24 days).
constexpr std::int64_t kLongestWaitMs = 24LL * 24 * 60 * 60 * 1000;

}  // namespace

NotificationQuiet::NotificationQuiet(DesktopHost& host) : QObject(&host), host_(host) {
  // Very coarse timing suffices because each firing checks the end again before acting.
  ending_.setSingleShot(true);
  ending_.setTimerType(Qt::VeryCoarseTimer);
  connect(&ending_, &QTimer::timeout, this, [this] {
    // The system clock may have moved while waiting: the end is checked again.
    if (pausedUntil_) pauseUntil(*pausedUntil_);
  });
  // A pause whose end passed while the host was not running ends now.
  if (const auto until = pauseStillRunning(loadPause(), QDateTime::currentMSecsSinceEpoch())) {
    pauseUntil(*until);
  } else {
    storePause(std::nullopt);
  }
  // The QPointer drops a callback that arrives after this object is gone.
  auto watched = platform::watchNotificationsInhibited([quiet = QPointer<NotificationQuiet>(this)](bool inhibited) {
    if (quiet) quiet->setInhibited(inhibited);
  });
  if (!watched) logError("not following the desktop's do-not-disturb: " + watched.error());
}

void NotificationQuiet::pauseForMinutes(int minutes) {
  // Widened before multiplying, so 30 minutes adds 1,800,000 ms without int overflow.
  pauseUntil(QDateTime::currentMSecsSinceEpoch() + std::int64_t{minutes} * 60'000);
}

void NotificationQuiet::pauseUntilMorning() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime morning(now.date().addDays(daysUntilMorning(now.time().hour())), QTime(kMorningHour, 0));
  pauseUntil(morning.toMSecsSinceEpoch());
}

void NotificationQuiet::resume() { end(); }

void NotificationQuiet::pauseUntil(std::int64_t until) {
  const std::int64_t left = until - QDateTime::currentMSecsSinceEpoch();
  if (left <= 0) {
    end();
    return;
  }
  // A 30-day pause is 2,592,000,000 ms, above the 2,073,600,000 ms cap, so the timer fires after
  // 24 days and pauseUntil re-arms for the rest.
  ending_.start(static_cast<int>(std::min(left, kLongestWaitMs)));
  // A repeated end time, as on the timer's re-check, only re-arms the timer without writing or
  // announcing.
  if (pausedUntil_ == until) return;
  pausedUntil_ = until;
  storePause(until);
  announce();
}

void NotificationQuiet::end() {
  ending_.stop();
  // With no pause running, the timer stops and nothing is announced.
  if (!pausedUntil_) return;
  pausedUntil_.reset();
  storePause(std::nullopt);
  announce();
}

void NotificationQuiet::setInhibited(bool inhibited) {
  if (inhibited == inhibited_) return;
  inhibited_ = inhibited;
  announce();
}

nlohmann::json NotificationQuiet::state() const {
  return {{"pausedUntil", pausedUntil_ ? nlohmann::json(*pausedUntil_) : nlohmann::json(nullptr)},
          {"inhibited", inhibited_}};
}

void NotificationQuiet::announce() {
  const nlohmann::json payload = state();
  for (const auto& config : windowSet()) {
    (void)host_.sendEvent(QString::fromUtf8(config.label), QStringLiteral("notifications:quiet"), payload);
  }
  emit changed();
}

}  // namespace zelvo
