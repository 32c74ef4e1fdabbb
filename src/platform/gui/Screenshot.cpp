#include "platform/gui/Screenshot.h"

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <memory>

#include "platform/gui/MainWindow.h"

namespace vantrel {

namespace {

std::atomic<int> screenshotHolds{0};

// Saves the window once it has been shown and nothing holds the picture,
// then closes it.
void SaveWhenSettled(MainWindow& window, const std::string& path) {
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

void ScreenshotWhenSettled(WindowHost& window, const std::string& path) {
  if (auto* shown = dynamic_cast<MainWindow*>(&window))
    SaveWhenSettled(*shown, path);
}

void HoldScreenshot() {
  ++screenshotHolds;
}

void ReleaseScreenshot() {
  --screenshotHolds;
}

}  // namespace vantrel
