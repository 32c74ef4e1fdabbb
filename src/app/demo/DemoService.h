// The demo courier service: the detection service over plain HTTP and the
// trace service over HTTPS, both inside this process on 127.0.0.1 with ports
// the OS picks. Its answers are listed in DemoAnswers.h.
//
// HTTPS uses a certificate of a throw-away authority made at Start(); a
// client trusts it only when given CaPem().
#pragma once

#include <memory>
#include <string>

#include "app/demo/DemoAnswers.h"

namespace vantrel {

class DemoService {
 public:
  // Knows the numbers of DemoCatalogue() and the generated ones.
  DemoService();
  ~DemoService();
  DemoService(const DemoService&) = delete;
  DemoService& operator=(const DemoService&) = delete;

  // False when the certificates or a port cannot be had.
  bool Start();
  void Stop();

  // "127.0.0.1:PORT"
  std::string DetectionHost() const;
  std::string TraceHost() const;
  const std::string& CaPem() const;

  // Adds or replaces the answers for `number` (the number as it appears in
  // the request, unescaped).
  void SetCase(const std::string& number, DemoCase demoCase);
  // Trace requests that have arrived so far, before any answer delay: a
  // caller can tell that a slow query has reached the service.
  int TraceRequestCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantrel
