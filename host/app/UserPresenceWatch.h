#pragma once

#include <QObject>
#include <QTimer>

namespace zelvo {

class DesktopHost;

// Tells the bubble when the user goes away and comes back (host event
// "user:away" with true or false), so its idle motion stands still meanwhile.
class UserPresenceWatch : public QObject {
  Q_OBJECT
 public:
  explicit UserPresenceWatch(DesktopHost& host);

 private:
  void read();

  DesktopHost& host_;
  QTimer timer_;
  bool away_ = false;
};

}  // namespace zelvo
