// A minimal web-engine program: one small frameless, transparent window
// showing a static page, as the host's bubble does, and nothing else.
#include <QApplication>
#include <QWebEngineView>

#include <unistd.h>
#include <cstdlib>

int main(int argc, char* argv[]) {
  if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  QApplication app(argc, argv);
  QWebEngineView view;
  view.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  view.setAttribute(Qt::WA_TranslucentBackground);
  view.setWindowTitle(QStringLiteral("Reference Web View"));
  view.resize(112, 112);
  view.setHtml(
      QStringLiteral("<!doctype html><body style='margin:0;background:transparent'>"
                     "<div style='width:72px;height:72px;margin:20px;border-radius:50%;background:#4b6'></div>"));
  view.show();
  return QApplication::exec();
}
