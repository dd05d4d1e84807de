#include "Bridge.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <algorithm>

#include "HostPage.h"
#include "TransferSpool.h"

namespace zelvo {
namespace {

constexpr const char* kForeignCaller = "the desktop bridge only serves the application's own documents";

// A blob: URL made by one of the application's own documents.
bool isOwnBlob(const QUrl& url) {
  return url.scheme() == QLatin1String("blob") && HostPage::isOwnDocument(QUrl(url.path()));
}

}  // namespace

Bridge::Bridge(QString label, HostPage* page, CommandDispatcher dispatcher, QObject* parent)
    : QObject(parent),
      label_(std::move(label)),
      page_(page),
      dispatcher_(std::move(dispatcher)),
      spool_(TransferSpool::shared()) {
  // Every window's bridge hears every download of the profile and takes only
  // its own page's; one that no bridge accepts is cancelled by the engine.
  connect(page_->profile(), &QWebEngineProfile::downloadRequested, this, &Bridge::receive);
}

Bridge::~Bridge() { dropTransfers(); }

bool Bridge::callerIsOwnDocument() const { return HostPage::isOwnDocument(page_->url()); }

CommandReply Bridge::replyTo(int callId) {
  // The reply may come from a background task after the window or its document is gone.
  QPointer<Bridge> self(this);
  return [self, callId, document = document_](Result<Answer> result) {
    QMetaObject::invokeMethod(
        self.data(),
        [self, callId, document, result = std::move(result)] {
          if (!self || self->document_ != document) return;
          if (result.ok()) {
            emit self->replied(callId, true, QString::fromStdString(result.value().dump()));
          } else {
            emit self->replied(callId, false, QString::fromStdString(result.error()));
          }
        },
        Qt::QueuedConnection);
  };
}

void Bridge::invoke(int callId, const QString& name, const QString& argumentsJson) {
  auto reply = replyTo(callId);
  if (!callerIsOwnDocument()) {
    reply(Failure{kForeignCaller});
    return;
  }
  auto arguments = nlohmann::json::parse(argumentsJson.toStdString(), nullptr, /*allow_exceptions=*/false);
  if (arguments.is_discarded()) {
    reply(Failure{"invalid args for command " + name.toStdString() + ": not JSON"});
    return;
  }
  dispatcher_(CommandCall{label_, name, std::move(arguments), nullptr}, std::move(reply));
}

int Bridge::openTransfer(const QString& blobUrl) {
  const QUrl source(blobUrl);
  if (!callerIsOwnDocument() || !isOwnBlob(source) || !spool_) return 0;
  auto body = spool_->newFile();
  if (!body) return 0;
  const int id = nextTransfer_++;
  transfers_[id] = Transfer{source, std::move(body), nullptr, false, std::nullopt};
  return id;
}

void Bridge::receive(QWebEngineDownloadRequest* request) {
  if (request->page() != page_) return;  // another window's
  const auto it = std::find_if(transfers_.begin(), transfers_.end(), [request](const auto& entry) {
    const Transfer& transfer = entry.second;
    return transfer.source == request->url() && !transfer.download && !transfer.received;
  });
  // Only bodies the page announced are written, and only into the spool.
  if (!callerIsOwnDocument() || it == transfers_.end()) {
    request->cancel();
    return;
  }
  const QFileInfo spooled(it->second.body->fileName());
  request->setDownloadDirectory(spooled.absolutePath());
  request->setDownloadFileName(spooled.fileName());
  connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this,
          [this, id = it->first, request] { finishReceiving(id, request); });
  it->second.download = request;
  request->accept();
}

void Bridge::finishReceiving(int transferId, QWebEngineDownloadRequest* request) {
  if (!request->isFinished()) return;
  const bool complete = request->state() == QWebEngineDownloadRequest::DownloadCompleted;
  const auto it = transfers_.find(transferId);
  if (it == transfers_.end() || it->second.download != request) {
    // Its document went away while the engine was writing.
    if (complete) QFile::remove(request->downloadDirectory() + QLatin1Char('/') + request->downloadFileName());
    return;
  }
  if (!complete) {
    const auto waiting = it->second.waiting;
    transfers_.erase(it);  // and with it the spool file
    if (waiting)
      replyTo(waiting->callId)(Failure{"the transfer failed: " + request->interruptReasonString().toStdString()});
    return;
  }
  it->second.received = true;
  if (it->second.waiting) runWithTransfer(transferId);
}

void Bridge::invokeWithTransfer(int callId, const QString& name, int transferId, const QString& headersJson) {
  const auto it = transfers_.find(transferId);
  if (!callerIsOwnDocument() || it == transfers_.end() || it->second.waiting) {
    replyTo(callId)(Failure{callerIsOwnDocument() ? "unknown transfer" : kForeignCaller});
    return;
  }
  it->second.waiting = WaitingCall{callId, name, headersJson};
  if (it->second.received) runWithTransfer(transferId);
}

void Bridge::runWithTransfer(int transferId) {
  const auto it = transfers_.find(transferId);
  const WaitingCall call = *it->second.waiting;
  auto body = std::move(it->second.body);
  transfers_.erase(it);

  BytesPayload payload;
  const auto headers = nlohmann::json::parse(call.headersJson.toStdString(), nullptr, /*allow_exceptions=*/false);
  if (headers.is_object()) {
    for (const auto& [key, value] : headers.items()) {
      if (value.is_string()) payload.headers[key] = value.get<std::string>();
    }
  }
  dispatcher_(CommandCall{label_, call.name, std::move(payload), std::move(body)}, replyTo(call.callId));
}

void Bridge::documentStarted() {
  // The page's previous document is gone: its calls go unanswered, and its
  // unfinished transfers are stopped and their spool files removed.
  ++document_;
  dropTransfers();
  emit documentReplaced();
}

void Bridge::dropTransfers() {
  // Taken out first: a cancelled download reports its end at once.
  const auto dropped = std::move(transfers_);
  transfers_.clear();
  for (const auto& [id, transfer] : dropped) {
    if (transfer.download) transfer.download->cancel();
  }
}

void Bridge::sendEvent(const QString& name, const nlohmann::json& payload) {
  if (!callerIsOwnDocument()) return;
  emit hostEvent(name, QString::fromStdString(payload.dump()));
}

}  // namespace zelvo
