// One command to the test peer and its answer (PeerProtocol.h). The peer's
// control port is read from the state file its start wrote; a peer that does
// not answer ends the test program with a message: no test can pass without
// its servers.
#pragma once

#include <vector>

#include "support/RecordedRequest.h"
#include "support/peer/PeerProtocol.h"

namespace vantrel {

// The answer's fields after its "ok".
PeerFields AskPeer(const PeerFields& command);
// The requests a server or proxy of the peer recorded.
std::vector<RecordedRequest> PeerRequests(const std::string& id);
// The folder of the peer's state file and CA.
const std::string& PeerDirectory();

}  // namespace vantrel
