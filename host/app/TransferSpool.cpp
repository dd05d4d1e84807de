#include "TransferSpool.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include "platform/Platform.h"

namespace zelvo {
namespace {

const QString kPrefix = QStringLiteral(".zelvo-chat-spool-");
const QString kLockName = QStringLiteral("lock");

// Where the run's spool folder goes: the temporary folder, unless it is held
// in memory, where a large body would take as much memory as it is long.
QString spoolBase() {
  const QString temp = QDir::tempPath();
  const QByteArray kind = QStorageInfo(temp).fileSystemType();
  if (kind != "tmpfs" && kind != "ramfs") return temp;
  const auto downloads = platform::downloadsDirectory();
  if (!downloads) return temp;
  return QString::fromStdString(downloads.value().string());
}

// Removes the spool folders in `base` that belong to runs no longer alive:
// ours by owner, not a link, and with a lock nobody holds.
void removeLeftovers(const QString& base, const QFileInfo& own) {
  const QDir folder(base);
  for (const QFileInfo& entry : folder.entryInfoList({kPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden)) {
    if (entry.isSymLink() || entry.ownerId() != own.ownerId() || entry.filePath() == own.filePath()) continue;
    QLockFile lock(entry.filePath() + QLatin1Char('/') + kLockName);
    lock.setStaleLockTime(0);  // stale only when its process is gone
    if (!lock.tryLock(0)) continue;
    lock.unlock();
    QDir(entry.filePath()).removeRecursively();
  }
}

}  // namespace

TransferSpool::TransferSpool(const QString& base)
    : folder_(base + QLatin1Char('/') + kPrefix + QStringLiteral("XXXXXX")) {
  if (!folder_.isValid()) return;
  lock_ = std::make_unique<QLockFile>(folder_.filePath(kLockName));
  lock_->setStaleLockTime(0);
  (void)lock_->tryLock(0);  // a fresh private folder: nobody else holds it
  removeLeftovers(base, QFileInfo(folder_.path()));
}

TransferSpool::~TransferSpool() = default;  // the lock goes before its folder

std::shared_ptr<TransferSpool> TransferSpool::shared() {
  static std::weak_ptr<TransferSpool> current;
  if (auto spool = current.lock()) return spool;
  std::shared_ptr<TransferSpool> spool(new TransferSpool(spoolBase()));
  if (!spool->folder_.isValid()) return nullptr;
  current = spool;
  return spool;
}

std::shared_ptr<QTemporaryFile> TransferSpool::newFile() const {
  auto file = std::make_shared<QTemporaryFile>(folder_.filePath(QStringLiteral("transfer-XXXXXX")));
  if (!file->open()) return nullptr;
  // Only its name is needed: the web engine writes the bytes there. Asking
  // for it gives the file its name (Qt may create it unnamed).
  if (file->fileName().isEmpty()) return nullptr;
  file->close();
  return file;
}

}  // namespace zelvo
