// A script host that an answer has taken over: it speaks the protocol, but
// to harm the program that started it. Started by the tests in place of
// vantrel-script-host, with the parent's id and one behaviour:
//   slow:MS   answers every request, each after MS ms
//   huge      announces a 1 GiB reply, then sends nothing
//   claim     announces a 400 MiB reply, sends 1 MiB of it, then stalls
//   garbage   answers with a frame that is no reply
//   value     answers every request with a text, asked for or not
//   stop      reads the request and never answers
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/components/ScriptHostProtocol.h"

using namespace vantrel;

namespace {

constexpr int kSocket = 3;

// Until the program closes its end or ends this process.
void Stall() {
  char byte;
  while (read(kSocket, &byte, 1) > 0) {
  }
  std::exit(0);
}

void SendRaw(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    ssize_t sent = write(kSocket, bytes.data() + at, bytes.size() - at);
    if (sent <= 0)
      std::exit(1);
    at += static_cast<std::size_t>(sent);
  }
}

void Announce(std::uint32_t length) {
  SendRaw(std::string(reinterpret_cast<const char*>(&length), sizeof length));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    return 2;
  const std::string behaviour = argv[2];
  if (!WriteScriptFrame(kSocket, {}, ScriptDeadline::max()))
    return 1;
  std::string frame;
  while (ReadScriptFrame(kSocket, frame, ScriptDeadline::max())) {
    ScriptRequest request;
    if (!DecodeScriptRequest(frame, request))
      return 1;
    if (behaviour.starts_with("slow:")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2] + 5)));
      Variant value = request.wantValue ? Variant(std::u16string(u"1")) : Variant();
      WriteScriptFrame(kSocket, EncodeScriptReply(true, value), ScriptDeadline::max());
    } else if (behaviour == "huge") {
      Announce(1u << 30);
      Stall();
    } else if (behaviour == "claim") {
      Announce(400u << 20);
      SendRaw(std::string(std::size_t{1} << 20, 'T'));
      Stall();
    } else if (behaviour == "garbage") {
      WriteScriptFrame(kSocket, "Z\x01\x02garbage", ScriptDeadline::max());
    } else if (behaviour == "value") {
      WriteScriptFrame(kSocket, EncodeScriptReply(true, Variant(std::u16string(u"taken"))),
                       ScriptDeadline::max());
    } else {
      Stall();
    }
  }
  return 0;
}
