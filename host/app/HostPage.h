#pragma once

#include <QWebEnginePage>

class QWebChannel;

namespace zelvo {

// A window's page: it only ever shows the application's own documents, the
// only pages the desktop bridge is attached to.
class HostPage : public QWebEnginePage {
  Q_OBJECT
 public:
  HostPage(QWebEngineProfile* profile, QWebChannel* channel, QObject* parent);

  static bool isOwnDocument(const QUrl& url);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;
};

}  // namespace zelvo
