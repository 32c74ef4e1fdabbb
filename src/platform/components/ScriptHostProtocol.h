// The script host's wire protocol over a byte stream. A frame is a 4-byte
// length in the machine's own byte order (both ends run on one machine)
// followed by that many bytes. A request is one script to run, or one
// regular-expression search; a reply is whether it ran and its value, or
// what the search found. Only empty, null, bool, double and UTF-16 text
// cross: any other value is sent as empty.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Variant.h"

namespace vantrel {

struct ScriptRequest {
  bool wantValue = false;  // Eval: the value is converted and sent back
  int budgetMs = 0;        // the base budget; the host adds for the text's size
  std::u16string code;
};

// A search by the regular-expression component, made in a host where the
// system's engine has no limits of its own (Windows): what the host runs
// the component's Execute, Test or Replace with.
struct RegExpSearch {
  enum class Kind : char { Execute = 'X', Test = 'T', Replace = 'R' };
  Kind kind = Kind::Execute;
  bool ignoreCase = false;
  bool multiline = false;
  bool global = false;
  std::u16string pattern;
  std::u16string replacement;
  std::shared_ptr<const std::u16string> subject;
};

// What a search found: per match, the start and end of the whole match in
// the subject, then of each group in groupTexts (kNoGroup for a group that
// took no part); or, for Replace, the replaced text. Test's answer is
// whether it found a match.
inline constexpr std::uint32_t kNoGroup = UINT32_MAX;
struct RegExpFound {
  std::size_t pairs = 1;  // the whole match plus the groups
  std::vector<std::uint32_t> offsets;
  std::u16string groupTexts;
  std::u16string replaced;
};

std::string EncodeScriptRequest(const ScriptRequest& request);
bool DecodeScriptRequest(std::string_view bytes, ScriptRequest& request);
std::string EncodeScriptReply(bool ok, const Variant& value);
bool DecodeScriptReply(std::string_view bytes, bool& ok, Variant& value);
// A search frame starts with 'S', a script request never does.
bool IsRegExpSearch(std::string_view bytes);
std::string EncodeRegExpSearch(const RegExpSearch& search);
bool DecodeRegExpSearch(std::string_view bytes, RegExpSearch& search);
std::string EncodeRegExpFound(bool ok, RegExpSearch::Kind kind, const RegExpFound& found);
// False for a reply that is no answer to a search of `kind` over
// `subjectUnits` characters.
bool DecodeRegExpFound(std::string_view bytes, RegExpSearch::Kind kind, std::size_t subjectUnits,
                       bool& ok, RegExpFound& found);

inline constexpr std::uint32_t kMaxScriptFrameBytes = 1u << 30;
// A frame is read in pieces of this size at most, each allocated only once
// the one before it arrived.
inline constexpr std::size_t kScriptFrameChunkBytes = std::size_t{1} << 20;

// One end of the host's connection: a socket on POSIX systems, a pipe
// handle on Windows (each system has its own ScriptChannel_*.cpp).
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
// each request of up to `maxRequestBytes` with what `run` gives, and each
// search with what `search` gives (a failure without it), until end of
// file or a broken frame; the exit code for the host's main().
using ScriptRunner = std::function<bool(const ScriptRequest& request, Variant& result)>;
using RegExpSearcher = std::function<bool(const RegExpSearch& search, RegExpFound& found)>;
int ServeScriptRequests(ScriptChannel channel, std::uint32_t maxRequestBytes,
                        const ScriptRunner& run, const RegExpSearcher& search = nullptr);

}  // namespace vantrel
