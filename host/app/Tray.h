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

  // Without a system tray the menu would be out of reach: a right click on
  // `bubble` opens it there instead, for as long as no tray is present.
  void offerMenuOn(QWidget* bubble);
  [[nodiscard]] std::string tooltip() const { return icon_.toolTip().toStdString(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QObject* widget);
  void addPauseMenu();
  [[nodiscard]] std::string tooltipText() const;

  DesktopHost& host_;
  QMenu menu_;
  QSystemTrayIcon icon_;
  std::uint32_t unread_ = 0;
};

// The application icon, drawn from the favicon in the document table.
QIcon applicationIcon();

}  // namespace zelvo
