#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

namespace zelvo {

// One running copy per user. The first launch takes a lock and listens on a
// local socket beside it; a later launch finds the lock taken, hands its
// arguments and working directory to the first over the socket, and exits.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  SingleInstance();

  // True when this process is the first; false after a hand-over.
  bool claim();

 signals:
  void handedOver(const QStringList& arguments, const QString& workingDirectory);

 private:
  bool handOver();
  void accept();

  QString lockPath_;
  QString socketPath_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};

}  // namespace zelvo
