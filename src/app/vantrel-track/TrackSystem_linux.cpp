/*
 * Provides the track command's system services on Linux. The demo service runs inside the process,
 * extra certificates go to the transport's trust list, and connection reuse is turned on per
 * thread.
 */
#include "app/vantrel-track/TrackSystem.h"

#include "app/demo/DemoService.h"
#include "app/demo/TrustPem.h"
#include "platform/net/HttpTransfer_linux.h"

namespace vantrel {

bool StartDemoService(ServiceHosts& hosts, std::string& caPem, std::string& error) {
  // Serves until the process ends.
  static DemoService* demo = new DemoService;
  if (!demo->Start()) {
    error = "the demo service could not start";
    return false;
  }
  hosts = {demo->DetectionHost(), demo->TraceHost()};
  caPem = demo->CaPem();
  return true;
}

bool TrustExtraCertificates(const std::string& pem, std::string& error) {
  if (TrustPemText(pem))
    return true;
  error = "no certificate found";
  return false;
}

void ShareConnectionsOfThisThread() {
  ReuseConnectionsOnThisThread();
}

}  // namespace vantrel
