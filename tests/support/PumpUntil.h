// Waiting on the GUI thread without blocking it.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <thread>

namespace vantrel {

// Processes the GUI thread's events until `done` holds; false after the time-out.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::yield();
  }
  return true;
}

inline void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

}  // namespace vantrel
