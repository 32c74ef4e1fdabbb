/*
 * Turns a command or answer into bytes and back, and packs a Reply into fields. A message is each
 * field's decimal size, a line feed and its bytes, so fields may hold line feeds and any other
 * bytes; for example {"ok","7"} becomes "2\nok1\n7". Reply fields are six fixed values followed by
 * any number of header lines, and ReplyFromFields reads them back in the order AppendReplyFields
 * writes them.
 */
#include "support/peer/PeerProtocol.h"

#include <charconv>

namespace vantrel {

namespace {

// True only for a whole, plain decimal: "12" gives 12, while "12a", " 12" and "+12" are refused
// because from_chars stops early or fails.
bool ToNumber(std::string_view text, long long& value) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && !text.empty();
}

}  // namespace

std::string EncodePeerFields(const PeerFields& fields) {
  std::string bytes;
  for (const std::string& field : fields) {
    bytes += std::to_string(field.size());
    bytes += '\n';
    bytes += field;
  }
  return bytes;
}

// An empty input decodes to an empty list. Any field whose size line is missing, not a number,
// negative or longer than the bytes left makes the whole message fail; for example "5\nab" is
// refused because 5 exceeds the 2 bytes that follow.
std::optional<PeerFields> DecodePeerFields(std::string_view bytes) {
  PeerFields fields;
  while (!bytes.empty()) {
    const std::size_t newline = bytes.find('\n');
    long long size = 0;
    if (newline == std::string_view::npos || !ToNumber(bytes.substr(0, newline), size) ||
        size < 0 || static_cast<unsigned long long>(size) > bytes.size() - newline - 1)
      return std::nullopt;
    fields.emplace_back(bytes.substr(newline + 1, static_cast<std::size_t>(size)));
    bytes.remove_prefix(newline + 1 + static_cast<std::size_t>(size));
  }
  return fields;
}

void AppendReplyFields(const Reply& reply, PeerFields& fields) {
  fields.push_back(std::to_string(reply.status));
  fields.push_back(reply.reason);
  fields.push_back(reply.addContentLength ? "1" : "0");
  fields.push_back(std::to_string(reply.delayMs));
  fields.push_back(reply.close ? "1" : "0");
  fields.push_back(reply.body);
  fields.insert(fields.end(), reply.headers.begin(), reply.headers.end());
}

// `reply` is only reset once the six fixed fields are known to exist and both numbers parse, so on
// false it keeps what it held. The flags are true only for exactly "1", and every field from first
// + 6 on is a header line.
bool ReplyFromFields(const PeerFields& fields, std::size_t first, Reply& reply) {
  long long status = 0, delay = 0;
  if (fields.size() < first + 6 || !ToNumber(fields[first], status) ||
      !ToNumber(fields[first + 3], delay))
    return false;
  reply = Reply();
  reply.status = static_cast<int>(status);
  reply.reason = fields[first + 1];
  reply.addContentLength = fields[first + 2] == "1";
  reply.delayMs = static_cast<int>(delay);
  reply.close = fields[first + 4] == "1";
  reply.body = fields[first + 5];
  reply.headers.assign(fields.begin() + static_cast<std::ptrdiff_t>(first + 6), fields.end());
  return true;
}

}  // namespace vantrel
