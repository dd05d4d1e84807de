#include "WindowPositionMemory.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "DesktopHost.h"
#include "HostWindow.h"
#include "platform/Platform.h"

namespace zelvo {
namespace {

QString toQString(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

WindowPositionMemory::WindowPositionMemory() {
  if (const auto dir = platform::configDirectory()) file_ = *dir / std::string(kWindowStateFileName);
  if (file_) {
    QFile file(toQString(*file_));
    existedAtStart_ = file.exists();
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray text = file.readAll();
      remembered_ = parseWindowPositions(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    }
  }
  debounce_.setSingleShot(true);
  debounce_.setInterval(1000);
  QObject::connect(&debounce_, &QTimer::timeout, [this] { save(pending_); });
}

std::optional<Point> WindowPositionMemory::positionOf(const QString& label) const {
  const auto it = remembered_.find(label.toStdString());
  if (it == remembered_.end()) return std::nullopt;
  return Point{it->second.x, it->second.y};
}

void WindowPositionMemory::scheduleSave(const std::map<QString, HostWindow*>& windows) {
  pending_ = windows;
  debounce_.start();
}

void WindowPositionMemory::save(const std::map<QString, HostWindow*>& windows) {
  debounce_.stop();
  if (!file_) {
    logError("no config directory");
    return;
  }
  for (const auto& [label, window] : windows) {
    const Point p = window->physicalPosition();
    remembered_[label.toStdString()] = {p.x, p.y};
  }
  const QString path = toQString(*file_);
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    logError("could not create the configuration folder for " + path.toStdString());
    return;
  }
  QSaveFile out(path);
  const std::string text = serializeWindowPositions(remembered_);
  if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
      !out.commit()) {
    logError("could not write " + path.toStdString() + ": " + out.errorString().toStdString());
  }
}

}  // namespace zelvo
