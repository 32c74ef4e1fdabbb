// The control protocol between the Windows test programs and the test peer,
// the Linux program that runs their servers natively and that they reach over
// loopback. A message is a list of fields, each sent as its size in decimal,
// a line feed and its bytes; one connection carries one command and its
// answer. The first field of a command names it:
//
//   server KIND [v6]       -> ok ID PORT   (KIND: plain, good, wrong-host, expired, untrusted;
//                                           v6: on ::1)
//   ipv6                   -> ok 1|0       (whether ::1 can be bound)
//   proxy                  -> ok ID PORT
//   credentials ID USER PASSWORD -> ok     (the proxy asks for them from now on)
//   reply ID <Reply fields> -> ok          (the answer to every later request)
//   reply-for ID TARGET <Reply fields> -> ok (the answer to requests for TARGET alone)
//   requests ID            -> ok N then TLS RAW for each request received
//   connections ID         -> ok N         (connections accepted, failed handshakes included)
//   close ID               -> ok
//   quit                   -> ok, and the peer ends
//
// Any failure is answered with the single field "error" and what went wrong.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/Reply.h"

namespace vantrel {

using PeerFields = std::vector<std::string>;

std::string EncodePeerFields(const PeerFields& fields);
// Nothing when the bytes are not a whole message.
std::optional<PeerFields> DecodePeerFields(std::string_view bytes);

// The fields of a reply that the peer's servers can send: status, reason,
// header lines, body, Content-Length, delay and close.
void AppendReplyFields(const Reply& reply, PeerFields& fields);
// Reads them back from fields[first] on; false when they do not fit.
bool ReplyFromFields(const PeerFields& fields, std::size_t first, Reply& reply);

}  // namespace vantrel
