// What the window tests of both systems share: this system's window test
// helpers (qt/WindowTest.h on Linux, windows/WindowTest.h on Windows: TestedWindow,
// MakeQueryWindow, PumpUntil, Gbk) and the helpers written over them.
#pragma once

#ifdef _WIN32
#include "windows/WindowTest.h"
#else
#include "qt/WindowTest.h"
#endif

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel {

// Runs `routine` on a worker of `window` and pumps the GUI thread until it ends.
inline void RunWorker(TestedWindow& window, const WorkerRoutine& routine) {
  std::atomic<bool> done{false};
  ASSERT_TRUE(window.StartThread([&](WindowControls& controls) {
    routine(controls);
    done = true;
  }));
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
}

// Lines with Chinese, then ASCII up to `size` bytes.
inline TextValue LongText(std::size_t size) {
  TextValue text;
  const TextValue line = Gbk("2024-05-01 10:00:00  快件已到达【上海转运中心】\r\n");
  while (text.size() + line.size() <= size) text += line;
  text.append(size - text.size(), 'x');
  return text;
}

// The first character boundary at or after the middle of a GBK text.
inline std::size_t Middle(const TextValue& text) {
  std::size_t i = 0;
  while (i < text.size() / 2) i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
  return i;
}

// What a test's query routine saw, run by run.
struct Runs {
  std::mutex mutex;
  std::vector<TextValue> numbers;  // the number box as each run read it
  std::atomic<int> started{0};

  QueryRoutine Routine() {
    return [this](WindowControls& controls) {
      TextValue number = controls.GetText(kNumberBox);
      std::lock_guard lock(mutex);
      numbers.push_back(number);
      ++started;
    };
  }
};

}  // namespace vantrel
