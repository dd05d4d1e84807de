#pragma once

#include <QString>
#include <QTimer>

#include <filesystem>
#include <map>
#include <optional>

#include "core/PanelGeometry.h"
#include "core/WindowStateFile.h"

namespace zelvo {

class HostWindow;

// Remembers where each window was, in ".window-state.json" in the per-user
// configuration folder. Read once at start; written shortly after a window
// moves and on the way out.
class WindowPositionMemory {
 public:
  WindowPositionMemory();

  // Whether the file existed at start: its absence marks the first run.
  [[nodiscard]] bool fileExists() const { return existedAtStart_; }
  [[nodiscard]] std::optional<Point> positionOf(const QString& label) const;

  void scheduleSave(const std::map<QString, HostWindow*>& windows);
  void save(const std::map<QString, HostWindow*>& windows);

 private:
  std::optional<std::filesystem::path> file_;
  bool existedAtStart_ = false;
  WindowPositions remembered_;
  QTimer debounce_;
  std::map<QString, HostWindow*> pending_;
};

}  // namespace zelvo
