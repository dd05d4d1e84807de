#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QTemporaryFile;

namespace zelvo {

// The folder byte bodies are spooled into before a command takes them: a
// private folder of this run, in the temporary folder or, where that lives in
// memory, beside the Downloads folder (so a large body costs no memory and
// its save is a rename). Folders left by runs that ended without removing
// theirs are removed when a spool is made.
class TransferSpool {
 public:
  // The spool the windows share while any of them holds it; nullptr when no
  // folder can be made.
  static std::shared_ptr<TransferSpool> shared();

  // A new empty file in the spool, removed when the last holder lets go;
  // nullptr when it cannot be created.
  [[nodiscard]] std::shared_ptr<QTemporaryFile> newFile() const;

  [[nodiscard]] QString path() const { return folder_.path(); }

  TransferSpool(const TransferSpool&) = delete;
  TransferSpool& operator=(const TransferSpool&) = delete;
  ~TransferSpool();

 private:
  explicit TransferSpool(const QString& base);

  QTemporaryDir folder_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace zelvo
