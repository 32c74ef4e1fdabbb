// The script host's wire protocol over a byte stream. A frame is a 4-byte
// length in the machine's own byte order (both ends run on one machine)
// followed by that many bytes. A request is one script to run; a reply is
// whether it ran and its value. Only empty, null, bool, double and UTF-16
// text cross: any other value is sent as empty.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace vantrel {

struct ScriptRequest {
  bool wantValue = false;  // Eval: the value is converted and sent back
  int budgetMs = 0;        // the base budget; the host adds for the text's size
  std::u16string code;
};

std::string EncodeScriptRequest(const ScriptRequest& request);
bool DecodeScriptRequest(std::string_view bytes, ScriptRequest& request);
std::string EncodeScriptReply(bool ok, const Variant& value);
bool DecodeScriptReply(std::string_view bytes, bool& ok, Variant& value);

inline constexpr std::uint32_t kMaxScriptFrameBytes = 1u << 30;
// A frame is read in pieces of this size at most, each allocated only once
// the one before it arrived.
inline constexpr std::size_t kScriptFrameChunkBytes = std::size_t{1} << 20;

// One end of the host's connection: a socket on POSIX systems, a pipe
// handle on Windows (each system has its own ScriptHostFrames_*.cpp).
#ifdef _WIN32
using ScriptChannel = void*;
inline constexpr ScriptChannel kNoScriptChannel = nullptr;
#else
using ScriptChannel = int;
inline constexpr ScriptChannel kNoScriptChannel = -1;
#endif

using ScriptDeadline = std::chrono::steady_clock::time_point;
// False on end of file, an error, a frame over `maxBytes` or
// kMaxScriptFrameBytes, or the deadline passing first. Writes never raise
// SIGPIPE.
bool WriteScriptFrame(ScriptChannel channel, std::string_view bytes, ScriptDeadline deadline);
bool ReadScriptFrame(ScriptChannel channel, std::string& bytes, ScriptDeadline deadline,
                     std::uint32_t maxBytes = kMaxScriptFrameBytes);

// The host's side: says the engine is ready (an empty frame), then answers
// each request of up to `maxRequestBytes` with what `run` gives, until end
// of file or a broken frame; the exit code for the host's main().
using ScriptRunner = std::function<bool(const ScriptRequest& request, Variant& result)>;
int ServeScriptRequests(ScriptChannel channel, std::uint32_t maxRequestBytes,
                        const ScriptRunner& run);

}  // namespace vantrel
