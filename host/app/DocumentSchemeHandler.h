#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace zelvo {

class DocumentTable;

// Serves the window documents from the compiled-in table under the
// application's own scheme: zelvo://app/<path>.
class DocumentSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  static constexpr const char* kScheme = "zelvo";
  static constexpr const char* kHost = "app";

  // Must run before the application object exists.
  static void registerScheme();
  static QUrl urlFor(const QString& documentPath);

  DocumentSchemeHandler(const DocumentTable& table, QByteArray policy, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  const DocumentTable& table_;
  QByteArray policy_;
};

}  // namespace zelvo
