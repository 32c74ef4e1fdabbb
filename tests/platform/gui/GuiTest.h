// Helpers of the window tests: a window wired to the real click handlers and
// a test's own query routine; pumping and GBK literals from tests/support.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/QueryWindow.h"
#include "platform/gui/qt/QtMainWindow.h"
#include "support/Gbk.h"
#include "support/PumpUntil.h"

namespace vantrel {

inline int PixelsOf(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour;
  }
  return count;
}

// The window the tests of both systems make (WindowUnderTest.h).
using TestedWindow = QtMainWindow;

inline std::unique_ptr<QtMainWindow> MakeQueryWindow(QueryRoutine query) {
  auto window = std::make_unique<QtMainWindow>(QueryWindowEvents(std::move(query)));
  window->show();
  return window;
}

template <typename T>
T* ControlAs(QtMainWindow& window, ControlId id) {
  return qobject_cast<T*>(window.Control(id));
}

}  // namespace vantrel
