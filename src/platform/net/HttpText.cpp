/*
 * Splits "Name: value" header lines and turns an object name into a percent-escaped request
 * target. FindColon steps over the byte after a lead byte, so a trail byte equal to ':' is never
 * taken for the separator. All three header functions split at that colon.
 */
#include "platform/net/HttpText.h"

#include <cstring>

namespace vantrel {

namespace {

std::size_t FindColon(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ':')
      return i;
    if (IsLeadByte(line[i]))
      ++i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view HeaderName(std::string_view line) {
  std::string_view name = line.substr(0, FindColon(line));
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return name;
}

bool HeaderNameIs(std::string_view line, std::string_view name) {
  return EqualsIgnoringAsciiCase(HeaderName(line), name);
}

std::string_view HeaderLineValue(std::string_view line, std::string_view blanks) {
  const std::size_t colon = FindColon(line);
  if (colon == std::string_view::npos)
    return {};
  std::string_view value = line.substr(colon + 1);
  const std::size_t first = value.find_first_not_of(blanks);
  if (first == std::string_view::npos)
    return {};
  // Example: a value of "  text/html " with blanks " \t" gives first 2 and last 10, so the length
  // is 9 and the result is "text/html".
  return value.substr(first, value.find_last_not_of(blanks) - first + 1);
}

std::string EscapeObjectName(std::string_view objectName, unsigned char escapeFrom) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  objectName = objectName.substr(0, objectName.find('#'));  // a fragment stays on this side
  std::string target;
  if (objectName.empty() || objectName.front() != '/')
    target += '/';
  for (char c : objectName) {
    const auto byte = static_cast<unsigned char>(c);
    // NUL is excluded because strchr would match the list's terminator. Example: 0xC3 with
    // escapeFrom 0x80 becomes "%C3".
    if (byte >= escapeFrom || (c != '\0' && std::strchr(" \"<>\\^`{|}", c) != nullptr)) {
      target += '%';
      target += kHex[byte >> 4];
      target += kHex[byte & 0x0F];
    } else {
      target += c;
    }
  }
  return target;
}

}  // namespace vantrel
