#include <QApplication>

#include <cstdio>

#include "CommandHandler.h"
#include "DesktopHost.h"
#include "DocumentSchemeHandler.h"
#include "SingleInstance.h"
#include "Tray.h"
#include "core/AppIdentity.h"
#include "platform/Platform.h"

namespace {

QString qstring(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

int main(int argc, char* argv[]) {
  using namespace zelvo;
  platform::prepareWebEngine();
  platform::chooseWindowSystem();
  DocumentSchemeHandler::registerScheme();
  QApplication::setApplicationName(qstring(kAppIdentifier));
  QApplication::setApplicationVersion(qstring(kVersion));

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);  // only the tray's quit ends the program

  SingleInstance instance;
  if (!instance.claim()) return 0;  // the running copy opens its panel instead

  QApplication::setWindowIcon(applicationIcon());
  DesktopHost host;
  QObject::connect(&instance, &SingleInstance::handedOver, &host, [&host] {
    if (auto ok = host.commands().openPanel(); !ok) logError(ok.error());
  });
  if (auto started = host.start(); !started) {
    std::fprintf(stderr, "failed to start Zelvo Chat: %s\n", started.error().c_str());
    return 1;
  }
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &host, [&host] { host.saveWindowPositions(); });
  platform::quitOnTerminationRequest();
  return QApplication::exec();
}
