#include "Bridge.h"

#include <QPointer>
#include <QTemporaryFile>

#include "HostPage.h"

namespace zelvo {
namespace {

constexpr const char* kForeignCaller = "the desktop bridge only serves the application's own documents";

}  // namespace

Bridge::Bridge(QString label, HostPage* page, CommandDispatcher dispatcher, QObject* parent)
    : QObject(parent), label_(std::move(label)), page_(page), dispatcher_(std::move(dispatcher)) {}

Bridge::~Bridge() = default;

bool Bridge::callerIsOwnDocument() const { return HostPage::isOwnDocument(page_->url()); }

CommandReply Bridge::replyTo(int callId) {
  // The reply may come from a background task after the window is gone.
  QPointer<Bridge> self(this);
  return [self, callId](Result<Answer> result) {
    QMetaObject::invokeMethod(
        self.data(),
        [self, callId, result = std::move(result)] {
          if (!self) return;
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

int Bridge::openTransfer() {
  if (!callerIsOwnDocument()) return 0;
  auto file = std::make_shared<QTemporaryFile>();
  if (!file->open()) return 0;
  const int id = nextTransfer_++;
  transfers_[id] = std::move(file);
  return id;
}

bool Bridge::appendTransfer(int transferId, const QString& base64Chunk) {
  const auto it = transfers_.find(transferId);
  if (it == transfers_.end()) return false;
  const auto result = QByteArray::fromBase64Encoding(base64Chunk.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!result) {
    transfers_.erase(it);
    return false;
  }
  return it->second->write(result.decoded) == result.decoded.size();
}

void Bridge::invokeWithTransfer(int callId, const QString& name, int transferId, const QString& headersJson) {
  auto reply = replyTo(callId);
  const auto it = transfers_.find(transferId);
  if (!callerIsOwnDocument() || it == transfers_.end()) {
    reply(Failure{callerIsOwnDocument() ? "unknown transfer" : kForeignCaller});
    return;
  }
  auto body = std::move(it->second);
  transfers_.erase(it);
  body->flush();
  body->seek(0);

  BytesPayload payload;
  const auto headers = nlohmann::json::parse(headersJson.toStdString(), nullptr, /*allow_exceptions=*/false);
  if (headers.is_object()) {
    for (const auto& [key, value] : headers.items()) {
      if (value.is_string()) payload.headers[key] = value.get<std::string>();
    }
  }
  dispatcher_(CommandCall{label_, name, std::move(payload), std::move(body)}, std::move(reply));
}

void Bridge::sendEvent(const QString& name, const nlohmann::json& payload) {
  if (!callerIsOwnDocument()) return;
  emit hostEvent(name, QString::fromStdString(payload.dump()));
}

}  // namespace zelvo
