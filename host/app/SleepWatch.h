#pragma once

#include <QObject>

namespace zelvo {

class DesktopHost;

// Tells every window when the system goes to sleep and when it wakes (host
// events "system:sleep" and "system:resume"): after a sleep the pages'
// connections may be dead though they still look open.
class SleepWatch : public QObject {
  Q_OBJECT
 public:
  explicit SleepWatch(DesktopHost& host);

 private:
  void changed(bool asleep);

  DesktopHost& host_;
};

}  // namespace zelvo
