// What a test server answers to one request: the test writes it, the server
// sends it. Shared by the in-process servers and those of the test peer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct Reply {
  int status = 200;
  std::string reason = "OK";  // every member has an initializer, so {.body = ...} builds cleanly
  std::vector<std::string> headers{};  // "Name: value", sent as given and in order
  std::string body{};
  // Adds "Content-Length: <body size>" after the given lines unless they hold
  // a Content-Length or Transfer-Encoding line (or the body is endless).
  bool addContentLength = true;
  int delayMs = 0;                          // wait before sending anything
  bool stallAfterHeaders = false;           // send the head, then nothing until the client leaves
  std::optional<std::size_t> resetAfter{};  // send the head and this many body bytes, then reset
  bool endless = false;  // repeat the body (64 KB of 'x' when empty) until the client leaves
  bool close = false;    // close the connection after this answer

  // A redirect with a short body.
  static Reply Redirect(int status, std::string location);
};

}  // namespace vantrel
