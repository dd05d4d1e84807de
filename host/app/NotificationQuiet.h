#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace zelvo {

class DesktopHost;

// Whether notifications keep quiet: paused by the user from the tray menu
// (kept in "notification-pause.json" until the end, which a timer ends on
// its own), or held back by the desktop's own do-not-disturb. The pages hear
// every change as `notifications:quiet` and read it with `notification_quiet`;
// they then show no banner and play no sound, and the host shows none either.
class NotificationQuiet : public QObject {
  Q_OBJECT
 public:
  explicit NotificationQuiet(DesktopHost& host);

  void pauseForMinutes(int minutes);
  void pauseUntilMorning();
  void resume();

  [[nodiscard]] std::optional<std::int64_t> pausedUntil() const { return pausedUntil_; }
  [[nodiscard]] bool quiet() const { return pausedUntil_.has_value() || inhibited_; }
  // {pausedUntil: ms since the epoch | null, inhibited: bool}
  [[nodiscard]] nlohmann::json state() const;

 signals:
  void changed();

 private:
  void pauseUntil(std::int64_t until);
  void end();
  void setInhibited(bool inhibited);
  void announce();

  DesktopHost& host_;
  QTimer ending_;
  std::optional<std::int64_t> pausedUntil_;
  bool inhibited_ = false;
};

}  // namespace zelvo
