// An automation value: empty, null, bool, 32-bit int, double, UTF-16
// string, byte array or object reference, with the conversions automation
// applies when a caller asks for a kind of value.
//
// Read as text: a bool is "-1" or "0", a number its decimal form, null and
// empty the empty text. Text read as a number or bool converts where it
// reads as one (decimal digits, sign, point, exponent; "True"/"False" for a
// bool), else gives 0 / false. An object reads as its default member (the
// empty name), or as empty when it has none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "text/TextTypes.h"

namespace vantrel {

class Dispatch;

class Variant {
 public:
  enum class Type { Empty, Null, Bool, Int, Double, String, Bytes, Object };

  Variant() = default;
  Variant(bool value) : type_(Type::Bool), number_(value ? -1 : 0) {}
  Variant(int value) : type_(Type::Int), number_(value) {}
  Variant(double value) : type_(Type::Double), number_(value) {}
  Variant(std::u16string value);
  // The `length` characters of `whole` from `offset` on, sharing it: no copy.
  Variant(std::shared_ptr<const std::u16string> whole, std::size_t offset, std::size_t length);
  // Without it a literal would convert to bool.
  Variant(const char16_t* value) : Variant(std::u16string(value)) {}
  Variant(ByteSet value) : type_(Type::Bytes), held_(std::make_shared<ByteSet>(std::move(value))) {}
  Variant(std::shared_ptr<Dispatch> object);
  Variant(const char*) = delete;  // say which: FromText (GBK) or a u16string

  static Variant MakeNull();
  // A byte array that refers to `bytes` without a copy: the caller keeps them
  // alive and unchanged while any copy of the variant lives.
  static Variant BorrowBytes(const ByteSet& bytes);
  // A GBK text, carried as UTF-16.
  static Variant FromText(const TextValue& gbk);

  Type GetType() const { return type_; }
  bool IsEmpty() const { return type_ == Type::Empty; }
  bool IsNullOrEmpty() const { return type_ == Type::Empty || type_ == Type::Null; }

  std::u16string ToWide() const;
  // ToWide without a copy for a string: copies of a Variant share its text.
  std::shared_ptr<const std::u16string> SharedWide() const;
  // ToWide, the string moved out when no other copy shares it.
  std::u16string TakeWide() &&;
  // GBK, up to the first NUL character.
  TextValue ToText() const;
  double ToNumber() const;
  bool ToBool() const;
  // The bytes of a byte array; empty for every other type.
  const ByteSet& Bytes() const;
  // The bytes, moved out when no other copy shares them.
  ByteSet TakeBytes() &&;
  std::shared_ptr<Dispatch> Object() const {
    return type_ == Type::Object ? std::static_pointer_cast<Dispatch>(held_) : nullptr;
  }
  std::shared_ptr<Dispatch> TakeObject() && {
    if (type_ != Type::Object)
      return nullptr;
    type_ = Type::Empty;
    return std::static_pointer_cast<Dispatch>(std::move(held_));
  }

 private:
  Type type_ = Type::Empty;
  // A string that is a part of a longer one, which is not the variant's own.
  bool sliced_ = false;
  double number_ = 0;
  // A string's characters.
  std::u16string_view text_;
  // What a string, byte array or object is held in: a std::u16string, a
  // ByteSet or a Dispatch. Never changed while shared, so copies share it
  // (a string of the variant's own is moved out only when not shared).
  // Borrowed bytes have no owner here (a use count of 0).
  std::shared_ptr<void> held_;
};

}  // namespace vantrel
