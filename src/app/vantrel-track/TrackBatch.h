// The tracking queries of many numbers, several at a time: each on an
// in-memory window of its own and with its own script engine, as one query
// alone runs; only the transport's connections are shared, between the
// queries that one worker runs one after another.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/TrackingQuery.h"
#include "app/vantrel-track/TrackCommand.h"

namespace vantrel {

struct TrackProgress {
  std::size_t done = 0;
  std::size_t total = 0;
  std::size_t failed = 0;  // done, and not found
};

// One query on a fresh in-memory window.
TrackResult RunTrackQuery(const std::string& numberUtf8, const ServiceHosts& hosts);

// Runs the query of every number, up to `jobs` at once, and returns when all
// have ended. `deliver` receives each result in the order of `numbers`, as
// soon as those before it are delivered; `progress` follows each query's end.
// The two are called one at a time, from any of the workers.
void RunTrackBatch(const std::vector<std::string>& numbers, const ServiceHosts& hosts, int jobs,
                   const std::function<void(std::size_t index, const TrackResult&)>& deliver,
                   const std::function<void(const TrackProgress&)>& progress);

}  // namespace vantrel
