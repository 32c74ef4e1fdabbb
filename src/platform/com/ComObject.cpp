/*
 * Wraps a shared Dispatch and turns member access by name into Invoke calls. MemberName widens
 * each name to UTF-16, using an inline buffer for ASCII names of up to 32 bytes and GbkToWide
 * otherwise. Every typed call goes through Call and converts the resulting Variant, so a failed
 * call yields that kind's empty value.
 */
#include "platform/com/ComObject.h"

#include <iterator>

#include "platform/codepage/CodePage.h"
#include "platform/com/Com.h"

namespace vantrel {

namespace {

// Member names are nearly always short ASCII: widen those without a
// converter and without allocating.
class MemberName {
 public:
  explicit MemberName(std::string_view name) {
    if (name.size() <= std::size(buffer_)) {
      // OR of every byte: it stays below 0x80 only if all bytes are ASCII. For "Ad" it is 0x41 |
      // 0x64 = 0x65.
      unsigned bits = 0;
      for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        bits |= byte;
        buffer_[i] = byte;
      }
      if (bits < 0x80) {
        view_ = std::u16string_view(buffer_, name.size());
        return;
      }
    }
    wide_ = GbkToWide(name);
    view_ = wide_;
  }
  // view_ may point into this object's own buffer_ or wide_, so a copy would point into its
  // source.
  MemberName(const MemberName&) = delete;
  operator std::u16string_view() const { return view_; }

 private:
  char16_t buffer_[32];
  std::u16string wide_;
  std::u16string_view view_;
};

}  // namespace

bool ComObject::Create(const TextValue& progId) {
  std::shared_ptr<Dispatch> created = CreateComponent(GbkToWide(progId));
  if (!created)
    return false;
  object_ = std::move(created);
  return true;
}

bool ComObject::Put(std::string_view name, const Variant& value) const {
  if (!object_)
    return false;
  Variant ignored;
  return object_->Invoke(MemberName(name), DispatchKind::Put, std::span<const Variant>(&value, 1),
                         ignored);
}

Variant ComObject::Call(std::string_view name, std::initializer_list<Variant> args) const {
  Variant result;  // one result variable, so that it is built in place
  if (object_ && !object_->Invoke(MemberName(name), DispatchKind::Call,
                                  std::span<const Variant>(args.begin(), args.size()), result)) {
    // A failed Invoke gives the empty Variant, whatever it left in result.
    result = Variant();
  }
  return result;
}

void ComObject::CallNone(std::string_view name, std::initializer_list<Variant> args) const {
  Call(name, args);
}

TextValue ComObject::CallText(std::string_view name, std::initializer_list<Variant> args) const {
  return Call(name, args).ToText();
}

double ComObject::CallNumber(std::string_view name, std::initializer_list<Variant> args) const {
  return Call(name, args).ToNumber();
}

bool ComObject::CallBool(std::string_view name, std::initializer_list<Variant> args) const {
  return Call(name, args).ToBool();
}

ComObject ComObject::CallObject(std::string_view name, std::initializer_list<Variant> args) const {
  return ComObject(Call(name, args).TakeObject());
}

}  // namespace vantrel
