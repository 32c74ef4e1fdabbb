/*
 * Builds automation values and converts between their kinds. Strings, byte arrays and objects live
 * in one shared_ptr<void>, so copies of a Variant share them, and a string's characters are read
 * through a view that may cover only part of a shared whole. Conversions of an object go through
 * DefaultValue, which calls its default member once and converts what that returns. Numbers print
 * with 15 significant digits and parse only as plain decimal text.
 */
#include "platform/com/Variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/codepage/CodePage.h"
#include "platform/com/Dispatch.h"

namespace vantrel {

Variant::Variant(std::shared_ptr<Dispatch> object)
    : type_(object ? Type::Object : Type::Empty), held_(std::move(object)) {}

Variant::Variant(std::u16string value) : type_(Type::String) {
  // The view points into the heap string that held_ keeps alive; moving the Variant moves the
  // pointer, not the characters, so the view stays valid.
  auto string = std::make_shared<std::u16string>(std::move(value));
  text_ = *string;
  held_ = std::move(string);
}

Variant::Variant(std::shared_ptr<const std::u16string> whole, std::size_t offset,
                 std::size_t length)
    : type_(Type::String), sliced_(true) {
  text_ = std::u16string_view(*whole).substr(offset, length);
  // Const is cast away only to fit held_; a sliced string is never moved out, because TakeWide
  // checks sliced_.
  held_ = std::const_pointer_cast<std::u16string>(std::move(whole));
}

Variant Variant::MakeNull() {
  Variant v;
  v.type_ = Type::Null;
  return v;
}

Variant Variant::BorrowBytes(const ByteSet& bytes) {
  Variant v;
  v.type_ = Type::Bytes;
  // The aliasing constructor with an empty owner: the pointer refers to the caller's bytes and the
  // use count is 0, which TakeBytes reads as not owned.
  v.held_ = std::shared_ptr<void>(std::shared_ptr<void>(), const_cast<ByteSet*>(&bytes));
  return v;
}

Variant Variant::FromText(const TextValue& gbk) {
  return Variant(GbkToWide(gbk));
}

namespace {

std::u16string Widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

std::string NumberText(double value) {
  if (value == 0)
    return "0";  // also for -0
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  // Fifteen significant digits with the rest rounded: 0.1 prints as "0.1", and 1e20 prints as
  // "1e+20" before the exponent letter is raised to make "1E+20".
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::string text = buffer;
  for (char& c : text) {
    if (c == 'e')
      c = 'E';
  }
  return text;
}

// Reads the whole text as a decimal number with optional blanks around it.
// strtod alone would also take hexadecimal, "inf" and "nan", which automation
// does not.
bool ParseNumber(std::u16string_view text, double* value) {
  std::string ascii;
  for (char16_t c : text) {
    // Any non-ASCII character, including a full-width digit, makes the text no number.
    if (c > 0x7F)
      return false;
    ascii.push_back(static_cast<char>(c));
  }
  std::size_t begin = ascii.find_first_not_of(" \t");
  if (begin == std::string::npos)
    return false;
  std::size_t end = ascii.find_last_not_of(" \t");
  std::string core = ascii.substr(begin, end - begin + 1);
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t from = i;
    while (i < core.size() && core[i] >= '0' && core[i] <= '9') ++i;
    return i - from;
  };
  if (i < core.size() && (core[i] == '+' || core[i] == '-'))
    ++i;
  std::size_t mantissa = digits();
  if (i < core.size() && core[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Example: "." and "-" have no digits and fail; " -1.5e3 " trims to "-1.5e3" and gives -1500;
  // "0x10" stops at 'x' and fails the end check.
  if (mantissa == 0)
    return false;
  if (i < core.size() && (core[i] == 'e' || core[i] == 'E')) {
    ++i;
    if (i < core.size() && (core[i] == '+' || core[i] == '-'))
      ++i;
    if (digits() == 0)
      return false;
  }
  if (i != core.size())
    return false;
  *value = std::strtod(core.c_str(), nullptr);
  return true;
}

// The value of an object's default member; empty when it has none.
Variant DefaultValue(const std::shared_ptr<Dispatch>& object) {
  Variant value;
  if (!object || !object->Invoke(u"", DispatchKind::Call, {}, value))
    return Variant();
  // An object default is not followed any further, so converting an object reads one level and
  // cannot loop between objects.
  if (value.GetType() == Variant::Type::Object)
    return Variant();
  return value;
}

}  // namespace

std::u16string Variant::ToWide() const {
  switch (type_) {
    case Type::Bool:
      // Automation's true is -1, so a true bool reads as "-1".
      return number_ != 0 ? u"-1" : u"0";
    case Type::Int:
    case Type::Double:
      return Widen(NumberText(number_));
    case Type::String:
      return std::u16string(text_);
    case Type::Object:
      return DefaultValue(Object()).ToWide();
    default:
      return std::u16string();
  }
}

std::shared_ptr<const std::u16string> Variant::SharedWide() const {
  if (type_ == Type::String && !sliced_)
    return std::static_pointer_cast<const std::u16string>(held_);
  return std::make_shared<const std::u16string>(ToWide());
}

std::u16string Variant::TakeWide() && {
  if (type_ != Type::String || sliced_ || held_.use_count() != 1)
    return ToWide();
  // Only an unshared string of the variant's own is moved out; the view is cleared because it
  // pointed into the moved-from string.
  std::u16string taken = std::move(*static_cast<std::u16string*>(held_.get()));
  text_ = std::u16string_view();
  return taken;
}

const ByteSet& Variant::Bytes() const {
  static const ByteSet kNone;
  return type_ == Type::Bytes ? *static_cast<const ByteSet*>(held_.get()) : kNone;
}

ByteSet Variant::TakeBytes() && {
  if (type_ != Type::Bytes)
    return ByteSet();
  auto* bytes = static_cast<ByteSet*>(held_.get());
  // Borrowed bytes have a use count of 0, so they too are copied rather than moved out of the
  // caller's set.
  if (held_.use_count() != 1)  // shared, or borrowed
    return *bytes;
  return std::move(*bytes);
}

TextValue Variant::ToText() const {
  const std::u16string wide = type_ == Type::String ? std::u16string() : ToWide();
  // Most texts read back are ASCII: those need no converter.
  std::u16string_view text = type_ == Type::String ? text_ : wide;
  std::size_t ascii = 0;
  while (ascii < text.size() && text[ascii] != 0 && text[ascii] < 0x80) ++ascii;
  if (ascii < text.size() && text[ascii] != 0)
    return WideToGbk(text);
  // ASCII is the same bytes in GBK, so each character is narrowed directly.
  return TextValue(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(ascii));
}

double Variant::ToNumber() const {
  switch (type_) {
    case Type::Bool:
    case Type::Int:
    case Type::Double:
      return number_;
    case Type::String: {
      double v = 0;
      return ParseNumber(text_, &v) ? v : 0;
    }
    case Type::Object:
      return DefaultValue(Object()).ToNumber();
    default:
      return 0;
  }
}

bool Variant::ToBool() const {
  switch (type_) {
    case Type::Bool:
    case Type::Int:
    case Type::Double:
      // NaN reads as false even though it is not 0.
      return number_ != 0 && !std::isnan(number_);
    case Type::String: {
      // "TRUE" and "False" match too, since SameName ignores ASCII case; any other text is true
      // only as a non-zero number, so "-1" is true and "0.0" is false.
      if (SameName(text_, u"true"))
        return true;
      if (SameName(text_, u"false"))
        return false;
      double v = 0;
      return ParseNumber(text_, &v) && v != 0;
    }
    case Type::Object:
      return DefaultValue(Object()).ToBool();
    default:
      return false;
  }
}

}  // namespace vantrel
