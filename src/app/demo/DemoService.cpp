/*
 * Runs two cpp-httplib servers on loopback, each listening on its own thread: plain HTTP for
 * detection, and HTTPS with the demo certificates for traces. Both route to Impl handlers. These
 * look a number up in a mutex-guarded map, falling back to the generated VTE cases. Start must
 * succeed before the host getters mean anything. Stop sets a flag, wakes any delayed answers,
 * stops both servers and joins their threads. The mutex guards cases, traceRequests and stopped.
 */
#include "app/demo/DemoService.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "app/demo/DemoCertificates.h"

namespace vantrel {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr std::size_t kTraceThreads = 32;
// The number is the rest of the target, taken raw. For example,
// "/autonumber/autoComNum?text=VT100001" gives VT100001, and any later query parameters become
// part of the number.
constexpr std::string_view kDetectionPrefix = "/autonumber/autoComNum?text=";

}  // namespace

struct DemoService::Impl {
  DemoCertificates certificates;
  std::unique_ptr<httplib::Server> detection;
  std::unique_ptr<httplib::SSLServer> trace;
  std::thread detectionThread;
  std::thread traceThread;
  int detectionPort = 0;
  int tracePort = 0;

  mutable std::mutex mutex;
  std::condition_variable stopping;
  bool stopped = false;
  std::map<std::string, DemoCase> cases = DemoCatalogue();
  int traceRequests = 0;

  // The lock covers only the map lookup. Generation, which may build up to 20000 events, runs
  // outside it.
  bool FindCase(const std::string& number, DemoCase& out) {
    {
      std::lock_guard lock(mutex);
      const auto found = cases.find(number);
      if (found != cases.end()) {
        out = found->second;
        return true;
      }
    }
    return GeneratedDemoCase(number, out);
  }

  void Detect(const httplib::Request& request, httplib::Response& response) {
    std::string_view target(request.target);
    std::string number;
    // A target without this prefix leaves the number empty.
    if (target.starts_with(kDetectionPrefix)) {
      number = target.substr(kDetectionPrefix.size());
    }
    DemoCase demoCase;
    const std::string answer =
        FindCase(number, demoCase) ? demoCase.detectionAnswer : DemoDetectionAnswer("");
    response.set_content(answer, "application/json;charset=UTF-8");
  }

  // The target is "/" CODE "/" NUMBER "?" query; CODE may be empty.
  void Trace(const httplib::Request& request, httplib::Response& response) {
    {
      // Counted before any delay, so TraceRequestCount already shows a slow query while its answer
      // is still waiting.
      std::lock_guard lock(mutex);
      ++traceRequests;
    }
    std::string_view path(request.target);
    // The query part is dropped first. For example, "/kestrel/VT100001?x" gives code kestrel and
    // number VT100001. A path without a second slash leaves both empty.
    path = path.substr(0, path.find('?'));
    std::string code;
    std::string number;
    if (path.starts_with("/")) {
      path.remove_prefix(1);
      const std::size_t slash = path.find('/');
      if (slash != std::string_view::npos) {
        code = path.substr(0, slash);
        number = path.substr(slash + 1);
      }
    }
    DemoCase demoCase;
    // The unknown answer stays unless the number is known and the path's code equals the case's
    // code, so a wrong code also gets status 201.
    std::string answer = DemoUnknownTraceAnswer(code, number);
    if (FindCase(number, demoCase) && demoCase.code == code) {
      answer = demoCase.traceAnswer;
      if (demoCase.delayMilliseconds > 0) {
        // wait_for releases the lock while it waits, and its predicate ends the wait early once
        // Stop sets stopped.
        std::unique_lock lock(mutex);
        stopping.wait_for(lock, std::chrono::milliseconds(demoCase.delayMilliseconds),
                          [this] { return stopped; });
      }
    }
    response.set_content(answer, "application/javascript;charset=UTF-8");
  }
};

DemoService::DemoService() : impl_(std::make_unique<Impl>()) {}

DemoService::~DemoService() {
  Stop();
}

bool DemoService::Start() {
  Impl& d = *impl_;
  // Already started: returns true without making new certificates or ports.
  if (d.detection) {
    return true;
  }
  if (!MakeDemoCertificates(d.certificates)) {
    return false;
  }
  auto detection = std::make_unique<httplib::Server>();
  // The server gets raw pointers. The shared_ptrs in d.certificates keep the certificate and key
  // alive for as long as the server exists.
  auto trace = std::make_unique<httplib::SSLServer>(d.certificates.serverCertificate.get(),
                                                    d.certificates.serverKey.get());
  if (!trace->is_valid()) {
    return false;
  }
  detection->Get("/autonumber/autoComNum",
                 [&d](const httplib::Request& request, httplib::Response& response) {
                   d.Detect(request, response);
                 });
  trace->Get(".*", [&d](const httplib::Request& request, httplib::Response& response) {
    d.Trace(request, response);
  });
  // The header and the body leave in separate writes: with Nagle's algorithm
  // the body waits for the client's delayed acknowledgement of the header,
  // some 40 ms on every answer.
  detection->set_tcp_nodelay(true);
  trace->set_tcp_nodelay(true);
  // A slow answer holds its thread for its whole delay, even after the client
  // has given up on it: quick clicks on a slow number must not queue the
  // latest query behind the abandoned ones.
  trace->new_task_queue = [] { return new httplib::ThreadPool(kTraceThreads); };
  // Each call binds a port the OS picks and returns a value of 0 or less on failure.
  const int detectionPort = detection->bind_to_any_port(kLoopback);
  const int tracePort = trace->bind_to_any_port(kLoopback);
  if (detectionPort <= 0 || tracePort <= 0) {
    return false;
  }
  {
    std::lock_guard lock(d.mutex);
    // Cleared so that a Start after a Stop does not cut every delay short.
    d.stopped = false;
  }
  d.detectionPort = detectionPort;
  d.tracePort = tracePort;
  d.detection = std::move(detection);
  d.trace = std::move(trace);
  // The servers are moved into d before the threads start, so each thread reads a pointer that is
  // already set.
  d.detectionThread = std::thread([&d] { d.detection->listen_after_bind(); });
  d.traceThread = std::thread([&d] { d.trace->listen_after_bind(); });
  // Stop() only reaches a server that has begun to listen.
  for (int i = 0; i < 5000 && !(d.detection->is_running() && d.trace->is_running()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void DemoService::Stop() {
  Impl& d = *impl_;
  // Without a running service there is nothing to stop, so a Stop before Start, or a second Stop,
  // does nothing.
  if (!d.detection) {
    return;
  }
  {
    std::lock_guard lock(d.mutex);
    d.stopped = true;
  }
  // Notified after the lock is released, so delayed Trace handlers wake and answer at once.
  d.stopping.notify_all();
  d.detection->stop();
  d.trace->stop();
  d.detectionThread.join();
  d.traceThread.join();
  // Dropping the servers makes Start start again from the beginning.
  d.detection.reset();
  d.trace.reset();
}

std::string DemoService::DetectionHost() const {
  return std::string(kLoopback) + ":" + std::to_string(impl_->detectionPort);
}

std::string DemoService::TraceHost() const {
  return std::string(kLoopback) + ":" + std::to_string(impl_->tracePort);
}

const std::string& DemoService::CaPem() const {
  return impl_->certificates.caPem;
}

void DemoService::SetCase(const std::string& number, DemoCase demoCase) {
  std::lock_guard lock(impl_->mutex);
  impl_->cases[number] = std::move(demoCase);
}

int DemoService::TraceRequestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->traceRequests;
}

}  // namespace vantrel
