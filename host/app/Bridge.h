#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/CommandArguments.h"
#include "core/Result.h"

class QTemporaryFile;
class QWebEngineDownloadRequest;

namespace zelvo {

class HostPage;
class TransferSpool;

// A command's answer: a JSON value (its object keys keep the order they were
// written in), or a failure message.
using Answer = nlohmann::ordered_json;
using CommandReply = std::function<void(Result<Answer>)>;

// A command's result as an answer.
inline Result<Answer> toAnswer(Result<nlohmann::json> result) {
  if (!result) return Failure{result.error()};
  return Answer(std::move(result).value());
}

// What a call hands the dispatcher: the window it came from, the name, the
// payload and, for byte calls, the spooled body.
struct CommandCall {
  QString label;
  QString name;
  CommandPayload payload;
  std::shared_ptr<QTemporaryFile> body;  // byte calls only
};

using CommandDispatcher = std::function<void(CommandCall, CommandReply)>;

// The object a window's documents talk to over the web channel. One per
// window, so every call carries its window implicitly.
class Bridge : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString label READ label CONSTANT)

 public:
  Bridge(QString label, HostPage* page, CommandDispatcher dispatcher, QObject* parent);
  ~Bridge() override;

  [[nodiscard]] QString label() const { return label_; }

  // Calls from the documents. A byte body is a blob: URL of the page's own
  // origin, announced with openTransfer (0: refused) and then downloaded by
  // the page; the web engine writes it into the spool, and the command runs
  // once it is complete.
  Q_INVOKABLE void invoke(int callId, const QString& name, const QString& argumentsJson);
  Q_INVOKABLE int openTransfer(const QString& blobUrl);
  Q_INVOKABLE void invokeWithTransfer(int callId, const QString& name, int transferId, const QString& headersJson);
  // Sent by every new document as it connects (a route change within a
  // document is no new document, while the engine's load signals count it).
  Q_INVOKABLE void documentStarted();

  // Host → this window.
  void sendEvent(const QString& name, const nlohmann::json& payload);

 signals:
  void replied(int callId, bool ok, const QString& payload);
  /** A new document has started in the page (not a route change within one). */
  void documentReplaced();
  void hostEvent(const QString& name, const QString& payload);

 private:
  struct WaitingCall {
    int callId;
    QString name;
    QString headersJson;
  };
  struct Transfer {
    QUrl source;
    std::shared_ptr<QTemporaryFile> body;  // the spool file, removed with the last holder
    QPointer<QWebEngineDownloadRequest> download;
    bool received = false;
    std::optional<WaitingCall> waiting;
  };

  [[nodiscard]] bool callerIsOwnDocument() const;
  CommandReply replyTo(int callId);
  void receive(QWebEngineDownloadRequest* request);
  void finishReceiving(int transferId, QWebEngineDownloadRequest* request);
  void runWithTransfer(int transferId);
  void dropTransfers();

  QString label_;
  HostPage* page_;
  CommandDispatcher dispatcher_;
  std::shared_ptr<TransferSpool> spool_;
  std::map<int, Transfer> transfers_;
  int nextTransfer_ = 1;
  // Counts the page's documents: answers meant for one that has gone are dropped.
  unsigned document_ = 0;
};

}  // namespace zelvo
