#include "TransferSpool.h"

#include <QDir>
#include <QTemporaryFile>

namespace zelvo {
namespace {

const QString kPrefix = QStringLiteral(".zelvo-chat-spool-");

}  // namespace

TransferSpool::TransferSpool(const QString& base)
    : folder_(base + QLatin1Char('/') + kPrefix + QStringLiteral("XXXXXX")) {}

TransferSpool::~TransferSpool() = default;

std::shared_ptr<TransferSpool> TransferSpool::shared() {
  static std::weak_ptr<TransferSpool> current;
  if (auto spool = current.lock()) return spool;
  std::shared_ptr<TransferSpool> spool(new TransferSpool(QDir::tempPath()));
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
