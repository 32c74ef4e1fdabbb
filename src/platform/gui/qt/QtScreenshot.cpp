/*
 * Saves a PNG of the Qt window and then closes it, once ScreenshotDue says the picture is due,
 * polling on a timer parented to the window. Hosts other than QtMainWindow are ignored.
 */
#include "platform/gui/Screenshot.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "platform/gui/ScreenshotSettle.h"
#include "platform/gui/qt/QtMainWindow.h"

namespace vantrel {

namespace {

// Saves the window once the picture is due (ScreenshotSettle.h), then closes it.
void SaveWhenSettled(QtMainWindow& window, const std::string& path) {
  const QString file = QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
  auto* poll = new QTimer(&window);
  QElapsedTimer started;
  started.start();
  // Kept on the heap so the flag holds its state across timer ticks; a bool captured by this
  // non-mutable lambda would be const.
  auto settled = std::make_shared<bool>(false);
  QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, started, file, settled] {
    if (!ScreenshotDue(started.elapsed(), *settled))
      return;
    poll->stop();
    if (!window.grab().save(file, "PNG"))
      std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
    window.close();
  });
  poll->start(kScreenshotPollMilliseconds);
}

}  // namespace

void ScreenshotWhenSettled(WindowHost& window, const std::string& path) {
  if (auto* shown = dynamic_cast<QtMainWindow*>(&window))
    SaveWhenSettled(*shown, path);
}

}  // namespace vantrel
