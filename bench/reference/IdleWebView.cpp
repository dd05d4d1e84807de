// A minimal web-engine program: one small frameless, transparent window as
// the host's bubble is, and nothing else. It shows a static page, or with the
// argument "animated" the bubble's idle motion (breathing, two ripple rings,
// the sweep) written as plain CSS animations, which the engine runs at its
// display rate: the references for the host's idle CPU.
#include <QApplication>
#include <QWebEngineView>

#include <unistd.h>
#include <cstdlib>

namespace {

const char* const kStatic =
    "<!doctype html><body style='margin:0;background:transparent'>"
    "<div style='width:72px;height:72px;margin:20px;border-radius:50%;background:#4b6'></div>";

const char* const kAnimated = R"(<!doctype html>
<style>
  html, body { margin: 0; height: 100%; overflow: hidden; background: transparent; }
  .stage { position: relative; display: flex; align-items: center; justify-content: center; height: 100vh; }
  .ripple {
    position: absolute; top: 50%; left: 50%; box-sizing: border-box; width: 60px; height: 60px;
    margin: -30px 0 0 -30px; border: 2px solid #4f7cff; border-radius: 50%; opacity: 0;
    animation: ripple 3.2s ease-out infinite;
  }
  .behind { animation-delay: -1.6s; }
  @keyframes ripple { from { transform: scale(1); opacity: .55; } to { transform: scale(1.75); opacity: 0; } }
  .breathe { animation: breathe 3.4s ease-in-out infinite; }
  @keyframes breathe { 0%, 100% { transform: scale(1); } 50% { transform: scale(1.045); } }
  .bubble {
    position: relative; display: grid; place-items: center; width: 60px; height: 60px; border-radius: 50%;
    color: #fff;
    background: radial-gradient(circle at 30% 28%, #ffffff59, #ffffff00 58%),
                radial-gradient(circle at 50% 50%, #00000000 52%, #00000040 100%), #4f7cff;
    box-shadow: 0 6px 18px #4f7cff73;
  }
  .bubble::before {
    content: ''; position: absolute; inset: 0; border-radius: 50%;
    background: linear-gradient(115deg, #ffffff00 35%, #ffffff59 50%, #ffffff00 65%) no-repeat;
    background-size: 250% 100%; animation: sweep 6s ease-in-out infinite;
  }
  @keyframes sweep { 0% { background-position: 160% 0; } 25%, 100% { background-position: -60% 0; } }
</style>
<div class="stage">
  <span class="ripple"></span><span class="ripple behind"></span>
  <div class="breathe"><div class="bubble">
    <svg viewBox="0 0 24 24" width="28" height="28"><path d="M7.5 5h9A3.5 3.5 0 0 1 20 8.5v5a3.5 3.5 0 0 1-3.5 3.5H11l-4.2 3v-3h.7A3.5 3.5 0 0 1 4 13.5v-5A3.5 3.5 0 0 1 7.5 5Z" fill="none" stroke="currentColor" stroke-width="2.2"/></svg>
  </div></div>
</div>)";

}  // namespace

int main(int argc, char* argv[]) {
  if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  QApplication app(argc, argv);
  const bool animated = argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("animated");
  QWebEngineView view;
  view.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  view.setAttribute(Qt::WA_TranslucentBackground);
  view.page()->setBackgroundColor(Qt::transparent);
  view.setWindowTitle(animated ? QStringLiteral("Reference Animated Bubble") : QStringLiteral("Reference Web View"));
  view.resize(112, 112);
  view.setHtml(QString::fromUtf8(animated ? kAnimated : kStatic));
  view.show();
  return QApplication::exec();
}
