#include "HostPage.h"

#include <QColor>
#include <QDesktopServices>
#include <QWebChannel>
#include <QWebEngineSettings>

#include <cstdio>

#include "DocumentSchemeHandler.h"

namespace zelvo {

HostPage::HostPage(QWebEngineProfile* profile, QWebChannel* channel, QObject* parent)
    : QWebEnginePage(profile, parent) {
  setBackgroundColor(Qt::transparent);
  setWebChannel(channel);
  // The message sound plays for messages that arrive while the panel is hidden,
  // often before the user has touched it since the start. Only the
  // application's own documents are ever loaded here.
  settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
}

bool HostPage::isOwnDocument(const QUrl& url) {
  return url.scheme() == DocumentSchemeHandler::kScheme && url.host() == DocumentSchemeHandler::kHost;
}

bool HostPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (!isMainFrame || isOwnDocument(url)) return true;
  // A window never shows another site: the desktop bridge belongs to the
  // application's own documents, and the web engine cannot take it back from a
  // page once loaded. Links the user follows open in the default browser.
  const QString scheme = url.scheme();
  if (type == NavigationTypeLinkClicked && (scheme == "http" || scheme == "https")) {
    QDesktopServices::openUrl(url);
  }
  return false;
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
