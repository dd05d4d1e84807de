// The reference for start-up figures: the least a Qt WebEngine program does
// to put one small frameless window with a document on screen.
#include <QApplication>
#include <QWebEngineView>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWebEngineView view;
  view.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  view.setWindowTitle(QStringLiteral("Reference Bubble"));
  view.resize(112, 112);
  view.setHtml(QStringLiteral("<!doctype html><title>Reference Bubble</title><button>chat</button>"));
  view.show();
  return QApplication::exec();
}
