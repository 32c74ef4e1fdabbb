#include "charset/ConvertCharset.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/codepage/CodePage.h"
#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "platform/components/StreamCharset.h"

namespace vantrel {

namespace {

constexpr int adTypeBinary = 1;
constexpr int adTypeText = 2;

// Bytes of the source one piece holds, about; UTF-16 units of the GBK text
// between the halves converted at a time.
constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr std::size_t kPivotUnits = 32 * 1024;

bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Gives `text` what a trip through GBK makes of it (a character GBK lacks
// becomes its best-fit character or "?", the text ends at its first NUL), a
// part at a time in place: the GBK text is never whole. Parts never split a
// surrogate pair, the one context the conversion has. False when the text
// ended at a NUL.
bool ThroughGbk(std::u16string& text) {
  std::size_t read = 0;
  std::size_t written = 0;
  while (read < text.size()) {
    std::size_t end = std::min(text.size(), read + kPivotUnits);
    while (end < text.size() && IsLowSurrogate(text[end])) ++end;
    const std::u16string_view part(text.data() + read, end - read);
    const bool nul = part.find(u'\0') != std::u16string_view::npos;
    const std::u16string back = GbkToWide(WideToGbk(part));
    if (back.size() <= end - written) {
      std::copy(back.begin(), back.end(), text.begin() + static_cast<std::ptrdiff_t>(written));
      written += back.size();
    } else {  // a best-fit form longer than its character: shift the rest
      text.replace(written, end - written, back);
      end = written + back.size();
      written = end;
    }
    if (nul) {
      text.resize(written);
      return false;
    }
    read = end;
  }
  text.resize(written);
  return true;
}

// How the bytes of a charset can be cut into pieces that decode alone to
// what they decode to in the whole; None where we cannot tell.
enum class Cut { None, AfterAscii, Utf16Le, Utf16Be };

Cut CutOf(const TextValue& charset, std::size_t* mostBytesPerUnit) {
  std::u16string wide(charset.begin(), charset.end());
  switch (KnownCodePage(CharsetKey(wide))) {
    case 936:
    case 950:
      *mostBytesPerUnit = 2;
      return Cut::AfterAscii;
    case 65001:
      *mostBytesPerUnit = 3;
      return Cut::AfterAscii;
    case 1200:
      *mostBytesPerUnit = 2;
      return Cut::Utf16Le;
    case 1201:
      *mostBytesPerUnit = 2;
      return Cut::Utf16Be;
    default:
      return Cut::None;
  }
}

// The end of the piece that starts at `from`. A double-byte or UTF-8 piece
// ends between two ASCII bytes: no character spans that point, and the
// next piece starts with no byte-order mark that a read from its start
// would skip. A UTF-16 piece ends before a unit that is neither the second
// of a surrogate pair nor a byte-order mark.
std::size_t PieceEnd(const ByteSet& data, std::size_t from, Cut cut) {
  std::size_t end = from + kPieceBytes;
  if (cut == Cut::AfterAscii) {
    while (end < data.size() && (data[end - 1] >= 0x80 || data[end] >= 0x80)) ++end;
    return std::min(end, data.size());
  }
  auto unit = [&](std::size_t i) -> char16_t {
    return cut == Cut::Utf16Le ? static_cast<char16_t>(data[i] | data[i + 1] << 8)
                               : static_cast<char16_t>(data[i] << 8 | data[i + 1]);
  };
  while (end + 1 < data.size() && (IsLowSurrogate(unit(end)) || unit(end) == 0xFEFF)) end += 2;
  return end + 1 < data.size() ? end : data.size();
}

ByteSet ConvertWhole(const ByteSet& data, const TextValue& fromCharset, const TextValue& toCharset,
                     std::optional<int> readFrom) {
  Variant result;
  {
    ComObject stream;
    stream.Create("Adodb.Stream");

    stream.Put("Type", Variant(adTypeBinary));
    stream.CallNone("Open");
    stream.CallNone("Write", {Variant::BorrowBytes(data)});
    stream.Put("Position", Variant(0));
    stream.Put("Type", Variant(adTypeText));
    stream.Put("Charset", Variant::FromText(fromCharset));
    std::u16string text = stream.Call("ReadText").TakeWide();
    ThroughGbk(text);

    stream.CallNone("Close");
    stream.CallNone("Open");

    stream.Put("Charset", Variant::FromText(toCharset));
    stream.CallNone("WriteText", {Variant(std::move(text))});
    stream.Put("Position", Variant(0));
    stream.Put("Type", Variant(adTypeBinary));
    if (readFrom)
      stream.Put("Position", Variant(*readFrom));
    result = stream.Call("Read");
  }
  // Taken once the stream is gone, so that bytes it shared move out uncopied.
  return std::move(result).TakeBytes();
}

// One pass, a piece of the source at a time: a stream decodes the piece, its
// text goes through GBK, a second stream encodes it, and its bytes go to
// the end of the result, which is sized once for the most it can hold. The
// second stream is never emptied after its first text, so it writes its
// byte-order mark once, as for the whole text.
ByteSet ConvertInPieces(const ByteSet& data, const TextValue& fromCharset,
                        const TextValue& toCharset, Cut cut, std::size_t mostBytesPerUnit,
                        std::optional<int> readFrom) {
  ComObject source;
  ComObject target;
  if (!source.Create("Adodb.Stream") || !target.Create("Adodb.Stream"))
    return ByteSet();
  if (!source.Put("Charset", Variant::FromText(fromCharset)))
    return ByteSet();
  target.CallNone("Open");
  if (!target.Put("Charset", Variant::FromText(toCharset)))
    return ByteSet();

  // A byte decodes to one unit at most; each unit takes mostBytesPerUnit
  // and the mark 3 at most. Reserved, not touched.
  ByteSet result;
  result.reserve(data.size() * mostBytesPerUnit + 3);
  ByteSet piece;
  for (std::size_t from = 0; from < data.size();) {
    const std::size_t end = PieceEnd(data, from, cut);
    piece.assign(data.begin() + static_cast<std::ptrdiff_t>(from),
                 data.begin() + static_cast<std::ptrdiff_t>(end));
    source.Put("Type", Variant(adTypeBinary));
    source.CallNone("Open");
    source.CallNone("Write", {Variant::BorrowBytes(piece)});
    source.Put("Position", Variant(0));
    source.Put("Type", Variant(adTypeText));
    // Only the first piece may open with a mark to skip.
    std::u16string text = source.Call("ReadText").TakeWide();
    source.CallNone("Close");
    const bool more = ThroughGbk(text);

    target.Put("Position", Variant(0));
    target.Put("Type", Variant(adTypeText));
    target.CallNone("WriteText", {Variant(std::move(text))});
    const Variant written = target.Call("Position");
    target.Put("Position", Variant(0));
    target.Put("Type", Variant(adTypeBinary));
    const Variant bytes = target.Call("Read", {written});
    result.insert(result.end(), bytes.Bytes().begin(), bytes.Bytes().end());
    if (!more)
      break;
    from = end;
  }
  if (readFrom && *readFrom > 0)
    result.erase(result.begin(),
                 result.begin() + std::min<std::ptrdiff_t>(*readFrom, std::ssize(result)));
  return result;
}

}  // namespace

ByteSet ConvertCharset(const ByteSet& data, TextValue& fromCharset, TextValue& toCharset,
                       std::optional<int> readFrom) {
  if (fromCharset.empty())
    fromCharset = "UTF-8";
  if (toCharset.empty())
    toCharset = "GBK";
  const ComEntry com;
  std::size_t fromUnitBytes = 0;
  std::size_t toUnitBytes = 0;
  const Cut cut = CutOf(fromCharset, &fromUnitBytes);
  const bool pieces =
      cut != Cut::None && CutOf(toCharset, &toUnitBytes) != Cut::None && data.size() > kPieceBytes;
  ByteSet result = pieces
                       ? ConvertInPieces(data, fromCharset, toCharset, cut, toUnitBytes, readFrom)
                       : ConvertWhole(data, fromCharset, toCharset, readFrom);
  return result;
}

ByteSet ConvertCharset(const ByteSet& data, TextValue& fromCharset) {
  TextValue toCharset;
  return ConvertCharset(data, fromCharset, toCharset);
}

ByteSet ConvertCharset(const ByteSet& data) {
  TextValue fromCharset;
  TextValue toCharset;
  return ConvertCharset(data, fromCharset, toCharset);
}

}  // namespace vantrel
