// What each system gives the stream component (AdodbStream.h), whose logic
// is shared: its charsets, how texts become bytes and back (Linux: ICU;
// Windows: the platform's code-page calls), and the system's own stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/Dispatch.h"
#include "text/ByteRules.h"
#include "text/TextTypes.h"

namespace vantrel {

class StreamCharset {
 public:
  virtual ~StreamCharset() = default;
  // Written before the first text of an empty stream, skipped by a read
  // from its start; empty for charsets without one.
  virtual const ByteSet& ByteOrderMark() const = 0;
  // Replaces `out` with the text of the bytes; invalid sequences become
  // replacement characters. False when the conversion cannot run.
  virtual bool Decode(const std::uint8_t* data, std::size_t size, std::u16string& out) const = 0;
  // Appends the bytes of `text`, a character the charset lacks as its
  // best-fit character or "?".
  virtual bool Encode(std::u16string_view text, ByteSet& out) const = 0;
};

// The charset of a name as the platform resolves it, letter case ignored;
// null for a name it does not know.
std::shared_ptr<const StreamCharset> ResolveStreamCharset(std::u16string_view name);

// The system's own stream component where it can be driven, else null (on
// Linux always: there is none).
std::shared_ptr<Dispatch> CreateSystemStream();

// The name lower-cased; empty when it holds a character no charset name has.
inline std::string CharsetKey(std::u16string_view name) {
  std::string out;
  for (char16_t c : name) {
    if (c > 0x7F || IsControlByte(static_cast<unsigned char>(c)))
      return std::string();
    out.push_back(static_cast<char>(LowerAscii(c)));
  }
  return out;
}

// The code page of a name (a CharsetKey) that the stream resolves the same
// way on every system, as the platform maps it; 0 for other names, which go
// to the system's own charset database. The Latin-1 labels mean
// windows-1252, as the platform and every browser read them.
inline unsigned KnownCodePage(const std::string& key) {
  static const struct {
    const char* name;
    unsigned codePage;
  } kKnown[] = {
      {"gbk", 936},
      {"gb2312", 936},
      {"cp936", 936},
      {"windows-936", 936},
      {"x-gbk", 936},
      {"csgb2312", 936},
      {"gb_2312-80", 936},
      {"big5", 950},
      {"unicode", 1200},
      {"utf-16", 1200},
      {"utf-16le", 1200},
      {"unicodefffe", 1201},
      {"utf-16be", 1201},
      {"utf-8", 65001},
      {"iso-8859-1", 1252},
      {"iso8859-1", 1252},
      {"iso88591", 1252},
      {"iso_8859-1", 1252},
      {"iso_8859-1:1987", 1252},
      {"iso-ir-100", 1252},
      {"latin1", 1252},
      {"l1", 1252},
      {"csisolatin1", 1252},
      {"ibm819", 1252},
      {"cp819", 1252},
      {"windows-1252", 1252},
      {"cp1252", 1252},
      {"x-cp1252", 1252},
  };
  for (const auto& known : kKnown) {
    if (key == known.name)
      return known.codePage;
  }
  return 0;
}

}  // namespace vantrel
