#include "platform/gui/RunWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/components/ScriptHost.h"
#include "platform/gui/qt/QtMainWindow.h"

namespace vantrel {

namespace {

// The window's outer size: the client area of ControlTable and the dialog
// frame around it.
constexpr int kOuterWidth = 756;
constexpr int kOuterHeight = 447;

// Centred by the outer size, frame included. Qt puts the frame of a top-level
// window moved before it is shown at that position, so the frame a window
// manager draws starts there whatever its own size.
void PlaceCentred(QWidget& window) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return;
  const QRect area = screen->geometry();
  window.move(area.x() + (area.width() - kOuterWidth) / 2,
              area.y() + (area.height() - kOuterHeight) / 2);
}

}  // namespace

void RunWindow(int argc, char** argv, const WindowEvents& events) {
  // The program takes no command line: Qt is handed the program's name alone,
  // so options such as -stylesheet or -platform change nothing.
  int qtArgc = argc > 0 ? 1 : 0;
  std::unique_ptr<QApplication> ownApp;
  if (QCoreApplication::instance() == nullptr)
    ownApp = std::make_unique<QApplication>(qtArgc, argv);
  auto* window = new QtMainWindow(events);
  PlaceCentred(*window);
  window->show();
  if (events.shown)
    events.shown(*window);
  QApplication::exec();
  // Workers may still be waiting for the window: nothing may be torn down
  // under them, so the process ends here without running any destructor.
  ScriptHost::StopStarting();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace vantrel
