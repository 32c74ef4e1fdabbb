/*
 * On Windows, the demo service and extra trust always fail with an error that says why, and
 * connection sharing does nothing.
 */
#include "app/vantrel-track/TrackSystem.h"

namespace vantrel {

bool StartDemoService(ServiceHosts&, std::string&, std::string& error) {
  error = "the demo service is not part of the Windows build";
  return false;
}

bool TrustExtraCertificates(const std::string&, std::string& error) {
  error =
      "--ca-file is not available on Windows: add the CA to the user's Root store "
      "(certutil -user -addstore Root FILE)";
  return false;
}

void ShareConnectionsOfThisThread() {}

}  // namespace vantrel
