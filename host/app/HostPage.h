#pragma once

#include <QWebEnginePage>

class QWebChannel;

namespace zelvo {

// A window's page. The desktop bridge is attached only while the page shows
// one of the application's own documents: a navigation to any other origin
// detaches it before that document exists.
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

 private:
  QWebChannel* channel_;
};

}  // namespace zelvo
