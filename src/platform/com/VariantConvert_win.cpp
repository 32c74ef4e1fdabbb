/*
 * Translates between Variant and the platform's VARIANT. ToVariant writes the platform's kinds
 * into a VARIANT the caller has initialised, and fails for objects that are not a SystemDispatch.
 * FromVariant unwraps by-reference values and maps each platform kind to the nearest Variant type.
 * The kinds it has no case for go to VariantChangeType, which makes them a double or a text.
 */
#include "platform/com/VariantConvert_win.h"

#include <cstring>
#include <limits>
#include <string>

#include "platform/com/ComPtr_win.h"
#include "platform/com/SystemDispatch_win.h"

namespace vantrel {

namespace {

bool ToByteArray(const ByteSet& bytes, VARIANT& to) {
  // Lower bound 0 and one element per byte; an empty set gives an empty array, not a failure.
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (array == nullptr)
    return false;
  void* data = nullptr;
  // On failure the array is destroyed here, because `to` is not yet set and nothing else holds it.
  if (FAILED(SafeArrayAccessData(array, &data))) {
    SafeArrayDestroy(array);
    return false;
  }
  // Skipped when there is nothing to copy.
  if (!bytes.empty())
    std::memcpy(data, bytes.data(), bytes.size());
  SafeArrayUnaccessData(array);
  V_VT(&to) = VT_ARRAY | VT_UI1;
  V_ARRAY(&to) = array;
  return true;
}

Variant FromByteArray(SAFEARRAY* array) {
  // These defaults give a count of zero. Bounds 0..-1 mean an empty array, and bounds 1..4 give
  // four bytes.
  LONG low = 0, high = -1;
  if (array == nullptr || SafeArrayGetDim(array) != 1 ||
      FAILED(SafeArrayGetLBound(array, 1, &low)) || FAILED(SafeArrayGetUBound(array, 1, &high))) {
    // A bad array still reads as an empty byte array, not as an empty variant.
    return Variant(ByteSet());
  }
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data)))
    return Variant(ByteSet());
  auto first = static_cast<const std::uint8_t*>(data);
  ByteSet bytes(first, first + (high - low + 1));
  SafeArrayUnaccessData(array);
  return Variant(std::move(bytes));
}

Variant Whole(double value) {
  // Example: a VT_UI4 of 3000000000 exceeds int and becomes a Double, while 7 stays an Int.
  if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
    return Variant(static_cast<int>(value));
  return Variant(value);
}

// What the platform's own change of type makes of it, or empty. The
// platform's calls take the source as non-const but only read it.
Variant Changed(const VARIANT& from, VARTYPE type) {
  OwnedVariant changed;
  // A failed platform conversion gives an empty Variant.
  if (FAILED(VariantChangeType(changed.Put(), const_cast<VARIANT*>(&from), 0, type)))
    return Variant();
  return FromVariant(changed.Get());
}

}  // namespace

bool ToVariant(const Variant& from, VARIANT& to) {
  switch (from.GetType()) {
    case Variant::Type::Empty:
      V_VT(&to) = VT_EMPTY;
      return true;
    case Variant::Type::Null:
      V_VT(&to) = VT_NULL;
      return true;
    case Variant::Type::Bool:
      V_VT(&to) = VT_BOOL;
      V_BOOL(&to) = from.ToBool() ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    case Variant::Type::Int:
      V_VT(&to) = VT_I4;
      // An Int variant holds a whole int, so this cast loses nothing.
      V_I4(&to) = static_cast<LONG>(from.ToNumber());
      return true;
    case Variant::Type::Double:
      V_VT(&to) = VT_R8;
      V_R8(&to) = from.ToNumber();
      return true;
    case Variant::Type::String: {
      // SharedWide lends the string without a copy; SysAllocStringLen copies exactly its length,
      // so a NUL inside survives.
      std::shared_ptr<const std::u16string> text = from.SharedWide();
      BSTR b = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text->data()),
                                 static_cast<UINT>(text->size()));
      if (b == nullptr)
        return false;
      V_VT(&to) = VT_BSTR;
      V_BSTR(&to) = b;
      return true;
    }
    case Variant::Type::Bytes:
      return ToByteArray(from.Bytes(), to);
    case Variant::Type::Object: {
      auto system = std::dynamic_pointer_cast<SystemDispatch>(from.Object());
      if (!system)
        return false;
      V_VT(&to) = VT_DISPATCH;
      // The VARIANT takes its own reference, which is released when the VARIANT is cleared; the
      // SystemDispatch keeps its own reference.
      V_DISPATCH(&to) = system->Get();
      system->Get()->AddRef();
      return true;
    }
  }
  return false;
}

Variant FromVariant(const VARIANT& from) {
  // A by-reference value is first copied into an owned VARIANT of the referenced value, then
  // converted again.
  if (V_VT(&from) & VT_BYREF) {
    OwnedVariant value;
    if (FAILED(VariantCopyInd(value.Put(), const_cast<VARIANT*>(&from))))
      return Variant();
    return FromVariant(value.Get());
  }
  switch (V_VT(&from)) {
    case VT_EMPTY:
    case VT_ERROR:
      return Variant();
    case VT_NULL:
      return Variant::MakeNull();
    case VT_BOOL:
      return Variant(V_BOOL(&from) != VARIANT_FALSE);
    case VT_I1:
      return Variant(static_cast<int>(V_I1(&from)));
    case VT_UI1:
      return Variant(static_cast<int>(V_UI1(&from)));
    case VT_I2:
      return Variant(static_cast<int>(V_I2(&from)));
    case VT_UI2:
      return Variant(static_cast<int>(V_UI2(&from)));
    case VT_I4:
      return Variant(static_cast<int>(V_I4(&from)));
    case VT_INT:
      return Variant(static_cast<int>(V_INT(&from)));
    case VT_UI4:
      return Whole(V_UI4(&from));
    case VT_UINT:
      return Whole(V_UINT(&from));
    case VT_R4:
      return Variant(static_cast<double>(V_R4(&from)));
    case VT_R8:
      return Variant(V_R8(&from));
    case VT_BSTR: {
      BSTR b = V_BSTR(&from);
      // The length comes from SysStringLen, not from a terminator, so embedded NULs are kept.
      return Variant(std::u16string(reinterpret_cast<const char16_t*>(b), SysStringLen(b)));
    }
    case VT_DISPATCH: {
      IDispatch* object = V_DISPATCH(&from);
      if (object == nullptr)
        return Variant();
      return Variant(
          std::shared_ptr<Dispatch>(std::make_shared<SystemDispatch>(ComPtr<IDispatch>(object))));
    }
    case VT_ARRAY | VT_UI1:
      return FromByteArray(V_ARRAY(&from));
    case VT_I8:
    case VT_UI8:
    case VT_CY:
    case VT_DECIMAL:
      // Wide integers, currency and decimals become a double, which rounds them beyond 53 bits of
      // precision.
      return Changed(from, VT_R8);
    default:
      // Any other kind, such as a date, becomes the platform's text of it, or empty when it has
      // none.
      return Changed(from, VT_BSTR);
  }
}

}  // namespace vantrel
