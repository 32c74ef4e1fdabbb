// What vantrel-track needs of the system it runs on besides the query: the
// demo service and extra trusted certificates (--demo, --ca-file).
//
// Linux offers both (TrackSystem.cpp: the demo service in the process, the
// transport's extra trust list). The Windows build offers neither
// (windows/TrackSystem.cpp): its HTTP APIs trust the user's and the
// machine's certificate stores, and a query is no reason to change those.
// There a private CA is trusted by adding it to the user's Root store
// (certutil -user -addstore Root FILE); verification is never off.
#pragma once

#include <string>

#include "app/TrackingQuery.h"

namespace vantrel {

// Starts the demo service for the rest of the process and points `hosts` at
// it; `caPem` receives the CA that its HTTPS service needs trusted. False,
// with `error`, where it cannot run.
bool StartDemoService(ServiceHosts& hosts, std::string& caPem, std::string& error);

// Trusts the certificates of `pem` in this process from now on, in place of
// any given before. False, with `error`, when none can be trusted.
bool TrustExtraCertificates(const std::string& pem, std::string& error);

}  // namespace vantrel
