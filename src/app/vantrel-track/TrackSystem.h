// What vantrel-track needs of the system it runs on besides the query: the
// demo service, extra trusted certificates (--demo, --ca-file), and keeping
// connections between the queries of a list.
//
// Linux offers all three (TrackSystem_linux.cpp: the demo service in the process,
// the transport's extra trust list, its connections kept per thread). The
// Windows build offers none (TrackSystem_win.cpp): its HTTP APIs trust
// the user's and the machine's certificate stores, and a query is no reason
// to change those. There a private CA is trusted by adding it to the user's
// Root store (certutil -user -addstore Root FILE); verification is never
// off. Its connections are kept as the system's HTTP APIs keep them.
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

// Lets the queries that the calling thread runs one after another reuse its
// connections to the same host, until the thread ends. Call it after the
// trust is settled: a kept connection was verified when it was made.
void ShareConnectionsOfThisThread();

}  // namespace vantrel
