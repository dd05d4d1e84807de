#include "DocumentSchemeHandler.h"

#include <QBuffer>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "core/BrotliDecode.h"
#include "core/ContentType.h"
#include "core/CspInjection.h"
#include "core/DocumentTable.h"

namespace zelvo {

void DocumentSchemeHandler::registerScheme() {
  QWebEngineUrlScheme scheme(kScheme);
  // Host syntax gives the documents a real origin, so local storage works and
  // is shared by every window of the profile.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                  QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl DocumentSchemeHandler::urlFor(const QString& documentPath) {
  QUrl url;
  url.setScheme(kScheme);
  url.setHost(kHost);
  url.setPath(documentPath);
  return url;
}

DocumentSchemeHandler::DocumentSchemeHandler(const DocumentTable& table, QByteArray policy, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), table_(table), policy_(std::move(policy)) {}

void DocumentSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  // Any other host, or any method but GET, is refused before the table is touched.
  if (url.host() != kHost || job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  // The path is fully decoded before lookup, so a request for "/a%20b.html" looks up "/a b.html".
  const QByteArray path = url.path(QUrl::FullyDecoded).toUtf8();
  const DocumentEntry* entry =
      table_.resolve(std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
  if (entry == nullptr) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto body = brotliDecode(entry->compressed, entry->size);
  // A body that fails to decode fails the job and nothing is replied.
  if (!body.ok()) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  const auto type = contentTypeFor(entry->path);
  std::string bytes = std::move(body).value();
  // Only HTML gets the policy; every other type is sent as decoded.
  if (type == "text/html") {
    bytes = injectContentSecurityPolicy(
        bytes, std::string_view(policy_.constData(), static_cast<std::size_t>(policy_.size())));
  }
  // Parented to the job, the buffer outlives this method for as long as the engine reads from it.
  auto* buffer = new QBuffer(job);  // owned by the job
  buffer->setData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  buffer->open(QIODevice::ReadOnly);
  job->reply(QByteArray(type.data(), static_cast<qsizetype>(type.size())), buffer);
}

}  // namespace zelvo
