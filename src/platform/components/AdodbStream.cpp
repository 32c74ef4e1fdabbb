/*
 * Implements a byte stream with a text view for automation callers. The bytes live in bytes_, or
 * after a whole-array Write or Read in the Variant shared_; Content reads from whichever holds
 * them, and Own copies them out before any change. Invoke sends puts to Put, argument-free reads
 * to ReadProperty and the rest to the stream operations, which, apart from Open, need an open
 * stream. Position is a byte offset that each read and write advances. Text goes through the
 * StreamCharset chosen by the Charset property, with a byte-order mark before the first text.
 */
#include "platform/components/AdodbStream.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/components/Components.h"
#include "platform/components/StreamCharset.h"
#include "text/ByteRules.h"

namespace vantrel {

namespace {

constexpr int adTypeBinary = 1;
constexpr int adTypeText = 2;
constexpr int adReadAll = -1;
constexpr int adWriteLine = 1;

bool IsInteger(const Variant& value, double low, double high) {
  auto type = value.GetType();
  if (type != Variant::Type::Int && type != Variant::Type::Double &&
      type != Variant::Type::String && type != Variant::Type::Bool) {
    return false;
  }
  double n = value.ToNumber();
  // The round trip through long long rejects a fraction; the range is checked first, so the cast
  // stays in range.
  return n >= low && n <= high && n == static_cast<double>(static_cast<long long>(n));
}

class Stream : public Dispatch {
 public:
  explicit Stream(std::shared_ptr<const StreamCharset> unicode)
      : charsetName_(u"Unicode"), charset_(std::move(unicode)) {}

  bool Invoke(std::u16string_view name, DispatchKind kind, std::span<const Variant> args,
              Variant& result) override {
    // A put has exactly one argument, the value.
    if (kind == DispatchKind::Put)
      return args.size() == 1 && Put(name, args[0]);
    // Properties are read before methods, so Type, Mode, Charset and State answer even on a closed
    // stream.
    if (args.empty() && ReadProperty(name, result))
      return true;
    if (SameName(name, u"Open"))
      return Open(args);
    if (!open_)
      return false;
    // Closing drops the content, so a later Open starts empty.
    if (SameName(name, u"Close") && args.empty()) {
      open_ = false;
      Empty();
      return true;
    }
    if (SameName(name, u"Flush") && args.empty())
      return true;
    if (SameName(name, u"SetEOS") && args.empty()) {
      ByteSet& own = Own();
      // Cuts the stream at Position; a Position past the end leaves the stream as it is.
      own.resize(std::min(own.size(), position_));
      return true;
    }
    if (SameName(name, u"Write") && args.size() == 1) {
      if (type_ != adTypeBinary || args[0].GetType() != Variant::Type::Bytes)
        return false;
      // Into an empty stream at 0, the caller's array is kept as the content without a copy, and
      // Position moves to its end.
      if (Content().empty() && position_ == 0) {
        shared_ = args[0];  // the caller's array, until the stream changes
        position_ = Content().size();
      } else {
        WriteBytes(args[0].Bytes());
      }
      return true;
    }
    if (SameName(name, u"Read") && args.size() <= 1)
      return Read(args, result);
    if (SameName(name, u"WriteText") && (args.size() == 1 || args.size() == 2)) {
      return WriteText(args, result);
    }
    if (SameName(name, u"ReadText") && args.size() <= 1)
      return ReadText(args, result);
    return false;
  }

 private:
  bool ReadProperty(std::u16string_view name, Variant& result) const {
    if (SameName(name, u"Type")) {
      // Position and Size come back as Double, so offsets beyond int still read.
      result = Variant(type_);
    } else if (SameName(name, u"Mode")) {
      result = Variant(mode_);
    } else if (SameName(name, u"Charset")) {
      result = Variant(charsetName_);
    } else if (SameName(name, u"State")) {
      result = Variant(open_ ? 1 : 0);
    } else if (open_ && SameName(name, u"Position")) {
      result = Variant(static_cast<double>(position_));
    } else if (open_ && SameName(name, u"Size")) {
      result = Variant(static_cast<double>(Content().size()));
    } else if (open_ && SameName(name, u"EOS")) {
      // Position may lie past the end after a put, so EOS uses >=.
      result = Variant(position_ >= Content().size());
    } else {
      return false;
    }
    return true;
  }

  bool Put(std::u16string_view name, const Variant& value) {
    if (SameName(name, u"Type")) {
      // While the stream is open, Type may change only at Position 0; while it is closed, it may
      // change freely.
      if (!IsInteger(value, adTypeBinary, adTypeText) || (open_ && position_ != 0))
        return false;
      type_ = static_cast<int>(value.ToNumber());
      return true;
    }
    if (SameName(name, u"Mode")) {
      if (open_ || !IsInteger(value, 0, 0x3FFFFF))
        return false;
      mode_ = static_cast<int>(value.ToNumber());
      return true;
    }
    if (SameName(name, u"Charset")) {
      // The name is resolved first, so an unknown one leaves both the name and the charset as they
      // were.
      std::shared_ptr<const StreamCharset> charset = ResolveStreamCharset(value.ToWide());
      if (!charset)
        return false;
      charsetName_ = value.ToWide();
      charset_ = std::move(charset);
      return true;
    }
    if (SameName(name, u"Position")) {
      // Any whole offset up to 9e15 is taken, even one past the end; a later write then fills the
      // gap through resize.
      if (!open_ || !IsInteger(value, 0, 9.0e15))
        return false;
      position_ = static_cast<std::size_t>(value.ToNumber());
      return true;
    }
    return false;
  }

  // Opens an empty stream; a source to open from is not supported.
  bool Open(std::span<const Variant> args) {
    if (open_)
      return false;
    for (const Variant& arg : args) {
      // Any real source or option makes Open fail, since only empty streams are opened.
      if (!arg.IsNullOrEmpty())
        return false;
    }
    open_ = true;
    Empty();
    return true;
  }

  // The stream's bytes: a byte array written whole into the empty stream
  // stays shared with its writer, and one read whole stays shared with its
  // reader, until the stream changes; large texts then go through the
  // stream without a copy. Variant bytes never change once made.
  const ByteSet& Content() const { return shared_.IsEmpty() ? bytes_ : shared_.Bytes(); }

  ByteSet& Own() {
    if (!shared_.IsEmpty()) {
      // Variant bytes never change, so the shared array is copied into bytes_ before the stream
      // changes, and shared_ is dropped so Content reads bytes_ from then on.
      bytes_ = shared_.Bytes();
      shared_ = Variant();
    }
    return bytes_;
  }

  void Empty() {
    shared_ = Variant();
    bytes_.clear();
    position_ = 0;
  }

  void WriteBytes(const ByteSet& data) {
    if (data.empty())
      return;
    ByteSet& own = Own();
    std::size_t end = position_ + data.size();
    // Appending at the end inserts. Otherwise the stream grows to the end of the write and the
    // bytes from Position on are overwritten. Example: size 3, Position 5, 2 bytes: the stream is
    // resized to 7, the bytes land at 5 and 6, and Position becomes 7.
    if (position_ == own.size()) {
      own.insert(own.end(), data.begin(), data.end());
    } else {
      if (own.size() < end)
        own.resize(end);
      std::copy(data.begin(), data.end(), own.begin() + static_cast<std::ptrdiff_t>(position_));
    }
    position_ = end;
  }

  std::size_t Available() const {
    const std::size_t size = Content().size();
    return position_ < size ? size - position_ : 0;
  }

  bool Read(std::span<const Variant> args, Variant& result) {
    if (type_ != adTypeBinary)
      return false;
    // Example: with size 10 and Position 4, Read(3) gives bytes 4 to 6 and moves Position to 7; no
    // argument, an empty one or -1 gives the 6 bytes left.
    std::size_t count = Available();
    if (!args.empty() && !args[0].IsEmpty()) {
      if (!IsInteger(args[0], adReadAll, 9.0e15))
        return false;
      double wanted = args[0].ToNumber();
      if (wanted != adReadAll)
        count = std::min(count, static_cast<std::size_t>(wanted));
    }
    const ByteSet& content = Content();
    // A whole read from 0 hands out the content itself: bytes_ moves into shared_ once, and the
    // result shares it.
    if (position_ == 0 && count == content.size() && count > 0) {
      if (shared_.IsEmpty())
        shared_ = Variant(std::move(bytes_));
      result = shared_;
    } else {
      // Clamped so a Position past the end reads nothing instead of reading beyond the content.
      auto from =
          content.begin() + static_cast<std::ptrdiff_t>(std::min(position_, content.size()));
      result = Variant(ByteSet(from, from + static_cast<std::ptrdiff_t>(count)));
    }
    position_ += count;
    return true;
  }

  bool WriteText(std::span<const Variant> args, Variant& result) {
    if (type_ != adTypeText)
      return false;
    std::shared_ptr<const std::u16string> text = args[0].SharedWide();
    // adWriteLine appends CR LF to the text.
    if (args.size() == 2 && args[1].ToNumber() == adWriteLine)
      text = std::make_shared<const std::u16string>(*text + u"\r\n");
    // The mark is written only before the first non-empty text into an empty stream; ByteOrderMark
    // is empty for charsets that have none.
    if (!text->empty() && Content().empty() && position_ == 0)
      WriteBytes(charset_->ByteOrderMark());
    // At the end, the text is encoded straight onto the content; anywhere else it is encoded
    // separately and overwrites from Position on.
    if (position_ == Content().size()) {
      ByteSet& own = Own();
      if (!charset_->Encode(*text, own))
        return false;
      position_ = own.size();
    } else {
      ByteSet encoded;
      if (!charset_->Encode(*text, encoded))
        return false;
      WriteBytes(encoded);
    }
    result = Variant();
    return true;
  }

  // Reads every character from Position to the end; counts of characters
  // other than "all" are not supported.
  bool ReadText(std::span<const Variant> args, Variant& result) {
    if (type_ != adTypeText)
      return false;
    if (!args.empty() && !args[0].IsEmpty() && args[0].ToNumber() != adReadAll)
      return false;
    const ByteSet& bytes = Content();
    std::size_t from = std::min(position_, bytes.size());
    const ByteSet& mark = charset_->ByteOrderMark();
    // The mark is skipped only when reading from 0 and the content starts with it.
    if (from == 0 && !mark.empty() && bytes.size() >= mark.size() &&
        std::equal(mark.begin(), mark.end(), bytes.begin())) {
      from = mark.size();
    }
    std::u16string text;
    if (!charset_->Decode(bytes.data() + from, bytes.size() - from, text))
      return false;
    // max keeps a Position that is already past the end where it is.
    position_ = std::max(position_, bytes.size());
    result = Variant(std::move(text));
    return true;
  }

  int type_ = adTypeText;
  int mode_ = 0;
  std::u16string charsetName_;
  std::shared_ptr<const StreamCharset> charset_;
  bool open_ = false;
  Variant shared_;  // holds the bytes while they are shared; bytes_ is then empty
  ByteSet bytes_;
  std::size_t position_ = 0;
};

}  // namespace

std::shared_ptr<Dispatch> CreateAdodbStream() {
  // The platform's stream comes first; this one is made only when CreateSystemStream gives null.
  if (std::shared_ptr<Dispatch> platforms = CreateSystemStream())
    return platforms;
  std::shared_ptr<const StreamCharset> unicode = ResolveStreamCharset(u"Unicode");
  // Without the default Unicode charset the stream could not convert text, so none is made.
  if (!unicode)
    return nullptr;
  return std::make_shared<Stream>(std::move(unicode));
}

}  // namespace vantrel
