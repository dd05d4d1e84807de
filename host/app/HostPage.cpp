#include "HostPage.h"

#include <QColor>
#include <QWebChannel>

#include <cstdio>

#include "DocumentSchemeHandler.h"

namespace zelvo {

HostPage::HostPage(QWebEngineProfile* profile, QWebChannel* channel, QObject* parent)
    : QWebEnginePage(profile, parent), channel_(channel) {
  setBackgroundColor(Qt::transparent);
  setWebChannel(channel_);
}

bool HostPage::isOwnDocument(const QUrl& url) {
  return url.scheme() == DocumentSchemeHandler::kScheme && url.host() == DocumentSchemeHandler::kHost;
}

bool HostPage::acceptNavigationRequest(const QUrl& url, NavigationType /*type*/, bool isMainFrame) {
  if (isMainFrame) {
    QWebChannel* wanted = isOwnDocument(url) ? channel_ : nullptr;
    if (webChannel() != wanted) setWebChannel(wanted);
  }
  return true;
}

QWebEnginePage* HostPage::createWindow(WebWindowType /*type*/) {
  // No pop-up windows: links to other sites open in the system browser.
  return nullptr;
}

void HostPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel /*level*/, const QString& message, int line,
                                        const QString& source) {
  // Only while diagnosing: the program writes no log of its own.
  static const bool enabled = qEnvironmentVariableIsSet("ZELVO_CONSOLE_LOG");
  if (enabled) {
    std::fprintf(stderr, "console %s:%d: %s\n", qPrintable(source), line, qPrintable(message));
  }
}

}  // namespace zelvo
