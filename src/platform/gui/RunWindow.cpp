#include "platform/gui/RunWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gui/MainWindow.h"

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

std::atomic<int> screenshotHolds{0};

// Saves the window once it has been shown and nothing holds the picture,
// then closes it.
void ScreenshotWhenSettled(MainWindow& window, const std::string& path) {
  const QString file = QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
  constexpr int kShownMilliseconds = 300;
  constexpr int kPollMilliseconds = 100;
  constexpr int kLongestWaitMilliseconds = 20000;
  auto* poll = new QTimer(&window);
  QElapsedTimer started;
  started.start();
  // The picture is taken one poll after the work ends, so that what it wrote
  // last has been painted.
  auto settled = std::make_shared<bool>(false);
  QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, started, file, settled] {
    const qint64 waited = started.elapsed();
    if (waited < kShownMilliseconds)
      return;
    if (screenshotHolds.load() > 0) {
      if (waited < kLongestWaitMilliseconds)
        return;
      std::fputs("the work held for the screenshot did not finish in time\n", stderr);
    } else if (!*settled) {
      *settled = true;
      return;
    }
    poll->stop();
    if (!window.grab().save(file, "PNG"))
      std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
    window.close();
  });
  poll->start(kPollMilliseconds);
}

}  // namespace

void HoldScreenshot() {
  ++screenshotHolds;
}

void ReleaseScreenshot() {
  --screenshotHolds;
}

void RunWindow(int argc, char** argv, const WindowEvents& events, const std::string& screenshot) {
  // The program takes no command line: Qt is handed the program's name alone,
  // so options such as -stylesheet or -platform change nothing.
  int qtArgc = argc > 0 ? 1 : 0;
  std::unique_ptr<QApplication> ownApp;
  if (QCoreApplication::instance() == nullptr)
    ownApp = std::make_unique<QApplication>(qtArgc, argv);
  auto* window = new MainWindow(events);
  PlaceCentred(*window);
  window->show();
  if (!screenshot.empty())
    ScreenshotWhenSettled(*window, screenshot);
  QApplication::exec();
  // Workers may still be waiting for the window: nothing may be torn down
  // under them, so the process ends here without running any destructor.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}
