#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/Platform.h"

namespace zelvo::platform {
namespace {

int terminationPipe[2] = {-1, -1};

void onTerminationSignal(int /*signal*/) {
  // Only async-signal-safe work here: wake the event loop through the pipe.
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(terminationPipe[0], &byte, 1);
}

}  // namespace

void prepareWebEngine() {
  if (::geteuid() == 0 && std::getenv("QTWEBENGINE_DISABLE_SANDBOX") == nullptr) {
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  }
  // On Linux the engine builds the pages' accessibility trees only with this
  // set; it then follows the toolkit's accessibility activation, which the
  // host drives from the desktop's assistive technology status.
  ::setenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1", 0);
  // The toolkit reads that status once, at its start: a screen reader started
  // later would find no window at all. Always on, it registers the windows
  // wherever the accessibility bus runs, and the host follows the status.
  ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 0);
}

void chooseWindowSystem() {
  // The windows place themselves (the bubble in a corner, the panel beside
  // it) and route the pointer by input regions; a Wayland compositor allows
  // neither to a client, so under Wayland the X11 backend runs on XWayland.
  // Someone who sets the backend explicitly keeps their choice.
  ::setenv("QT_QPA_PLATFORM", "xcb", 0);
}

void quitOnTerminationRequest() {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminationPipe) != 0) return;
  auto* notifier = new QSocketNotifier(terminationPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char byte = 0;
    [[maybe_unused]] const auto got = ::read(terminationPipe[1], &byte, 1);
    QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

void nameCurrentThread(const char* name) { ::pthread_setname_np(::pthread_self(), name); }

}  // namespace zelvo::platform
