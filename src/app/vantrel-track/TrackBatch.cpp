/*
 * Runs tracking queries without a window. Each number goes through a MemoryWindow, and its result
 * is read back from it. A batch spreads the numbers over worker threads that take indices from an
 * atomic counter. Results are handed to `deliver` strictly in input order, under one mutex.
 */
#include "app/vantrel-track/TrackBatch.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "app/MemoryWindow.h"
#include "app/vantrel-track/TrackSystem.h"
#include "platform/codepage/CodePage.h"

namespace vantrel {

TrackResult RunTrackQuery(const std::string& numberUtf8, const ServiceHosts& hosts) {
  MemoryWindow window;
  // The number box holds GBK text, so the UTF-8 input is converted before the query reads it.
  window.SetText(kNumberBox, GbkFromUtf8(numberUtf8));
  RunTrackingQuery(window, hosts);
  return ReadTrackResult(window);
}

void RunTrackBatch(const std::vector<std::string>& numbers, const ServiceHosts& hosts, int jobs,
                   const std::function<void(std::size_t index, const TrackResult&)>& deliver,
                   const std::function<void(const TrackProgress&)>& progress) {
  std::atomic<std::size_t> next = 0;
  std::mutex mutex;
  // Guarded by `mutex`: results wait here until those before them are out.
  std::vector<std::optional<TrackResult>> waiting(numbers.size());
  std::size_t delivered = 0;
  TrackProgress counts{0, numbers.size(), 0};

  auto work = [&] {
    // Called once in each worker thread before its queries.
    ShareConnectionsOfThisThread();
    // next++ hands out each index exactly once. A worker stops at its first index past the end.
    for (std::size_t index = next++; index < numbers.size(); index = next++) {
      TrackResult result = RunTrackQuery(numbers[index], hosts);
      std::lock_guard lock(mutex);
      ++counts.done;
      if (TrackExitCode(result.status) != 0)
        ++counts.failed;
      waiting[index] = std::move(result);
      // Delivers the run of consecutive finished results, starting at `delivered`. For example, if
      // index 1 finishes first it waits; when index 0 finishes, both 0 and 1 go out, in that
      // order.
      for (; delivered < waiting.size() && waiting[delivered]; ++delivered) {
        deliver(delivered, *waiting[delivered]);
        waiting[delivered].reset();
      }
      // deliver and progress run under the mutex, so they are never called at the same time.
      progress(counts);
    }
  };
  // Uses at least one worker and never more than there are numbers. An empty list starts no
  // threads.
  const std::size_t workers = std::min(numbers.size(), static_cast<std::size_t>(std::max(jobs, 1)));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < workers; ++i) threads.emplace_back(work);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace vantrel
