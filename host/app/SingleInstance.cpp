/*
 * Keeps one running copy per user with a lock file and a local socket, both named after the app
 * identifier in the user's runtime folder. claim is called once at start. The first process holds
 * the lock, listens, and emits handedOver for each line a later launch sends. A later process
 * sends its arguments and working directory as one compact JSON line and gets false.
 */
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "DesktopHost.h"
#include "core/AppIdentity.h"

namespace zelvo {
namespace {

QString runtimeFolder() {
  // Per user: XDG_RUNTIME_DIR where the session has one, else a private temp folder.
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  // An empty RuntimeLocation falls back to the temporary folder.
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir;
}

}  // namespace

SingleInstance::SingleInstance() {
  const QString base = runtimeFolder() + QLatin1Char('/') +
                       QString::fromUtf8(kAppIdentifier.data(), static_cast<qsizetype>(kAppIdentifier.size()));
  lockPath_ = base + QStringLiteral(".lock");
  socketPath_ = base + QStringLiteral(".socket");
  // UserAccessOption limits the socket to the current user.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
}

bool SingleInstance::claim() {
  lock_ = std::make_unique<QLockFile>(lockPath_);
  lock_->setStaleLockTime(0);  // stale only when its process is gone
  // tryLock(0) does not wait: a held lock means another live copy is running.
  if (!lock_->tryLock(0)) {
    if (!handOver()) logError("could not reach the running instance");
    return false;
  }
  // Removes a socket file left by a run that ended without closing it, which would otherwise make
  // listen fail.
  QLocalServer::removeServer(socketPath_);
  if (!server_.listen(socketPath_)) {
    logError("single instance: " + server_.errorString().toStdString());
  }
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
  return true;
}

bool SingleInstance::handOver() {
  const QJsonObject message{
      {QStringLiteral("arguments"), QJsonArray::fromStringList(QCoreApplication::arguments())},
      {QStringLiteral("cwd"), QDir::currentPath()},
  };
  // The first instance may still be starting: give its socket a moment.
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Up to 20 tries, each of at most 250 ms connecting plus a 150 ms pause, about 8 s in all
    // before giving up.
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(250)) {
      // The trailing newline ends the message; the receiver waits for it with canReadLine.
      socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
      const bool sent = socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      return sent;
    }
    QThread::msleep(150);
  }
  return false;
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // readyRead can fire with part of a line; the handler returns and waits for a later signal
      // until the whole line has arrived.
      if (!socket->canReadLine()) return;
      // Text that is not a JSON object yields an empty object, so handedOver still fires, with no
      // arguments and an empty directory.
      const auto message = QJsonDocument::fromJson(socket->readLine()).object();
      QStringList arguments;
      for (const auto& value : message.value(QStringLiteral("arguments")).toArray()) arguments << value.toString();
      emit handedOver(arguments, message.value(QStringLiteral("cwd")).toString());
    });
  }
}

}  // namespace zelvo
