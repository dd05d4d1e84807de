#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <cstdint>
#include <string>

namespace zelvo {

class DesktopHost;

// The tray icon "main" and its menu.
class Tray : public QObject {
  Q_OBJECT
 public:
  explicit Tray(DesktopHost& host);

  void showUnread(std::uint32_t count);
  [[nodiscard]] std::string tooltip() const { return icon_.toolTip().toStdString(); }

 private:
  DesktopHost& host_;
  QMenu menu_;
  QSystemTrayIcon icon_;
};

// The application icon, drawn from the favicon in the document table.
QIcon applicationIcon();

}  // namespace zelvo
