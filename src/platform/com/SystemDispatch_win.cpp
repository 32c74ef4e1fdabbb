/*
 * Adapts a system IDispatch object to the Dispatch interface. A call first turns the member name
 * into a DISPID through IdOf, which caches each name the object has answered. Invoke then converts
 * the arguments with ToVariant into a reversed VARIANT array, picks the invoke flags from the kind
 * of call, and converts the returned VARIANT with FromVariant. CreateSystemComponent builds such
 * an object from a ProgID and can reject one whose dispatch lacks a probe member.
 */
#include "platform/com/SystemDispatch_win.h"

#include <string>

#include "platform/com/VariantConvert_win.h"

namespace vantrel {

namespace {

// Releases the texts an exception record may carry.
struct ExceptionRecord {
  // Zero-initialised so the texts the component does not fill stay null, which SysFreeString
  // ignores.
  EXCEPINFO info{};
  ~ExceptionRecord() {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
  }
};

struct Arguments {
  std::vector<VARIANT> items;
  // Each item starts as VT_EMPTY so the destructor can also clear items never filled, as when a
  // conversion fails part way.
  explicit Arguments(std::size_t count) : items(count) {
    for (VARIANT& item : items) VariantInit(&item);
  }
  ~Arguments() {
    for (VARIANT& item : items) VariantClear(&item);
  }
};

}  // namespace

bool SystemDispatch::IdOf(std::u16string_view name, DISPID& id) {
  if (name.empty()) {
    id = DISPID_VALUE;
    return true;
  }
  for (const auto& known : ids_) {
    // The cache compares exact characters, so a name spelt with other letter case asks the object
    // again and gets its own entry.
    if (known.first == name) {
      id = known.second;
      return true;
    }
  }
  // A copy is needed because GetIDsOfNames takes a non-const, NUL-terminated name, which the view
  // cannot give.
  std::u16string text(name);
  auto names = reinterpret_cast<LPOLESTR>(text.data());
  if (FAILED(object_->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id)))
    return false;
  // Only names the object knows are cached, so an unknown name is asked again on each call.
  ids_.emplace_back(std::move(text), id);
  return true;
}

bool SystemDispatch::HasMember(std::u16string_view name) {
  DISPID id;
  return IdOf(name, id);
}

bool SystemDispatch::Invoke(std::u16string_view name, DispatchKind kind,
                            std::span<const Variant> args, Variant& result) {
  DISPID id;
  if (!IdOf(name, id))
    return false;
  // The platform takes the arguments last first.
  Arguments arguments(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Example: arguments (a, b) land as items[1] = a and items[0] = b.
    if (!ToVariant(args[i], arguments.items[args.size() - 1 - i]))
      return false;
  }
  DISPPARAMS parameters{arguments.items.data(), nullptr, static_cast<UINT>(args.size()), 0};
  DISPID put = DISPID_PROPERTYPUT;
  // The default member read without arguments is a value, not a call: a
  // script object that is no function refuses the call.
  WORD flags =
      name.empty() && args.empty() ? DISPATCH_PROPERTYGET : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  if (kind == DispatchKind::Put) {
    parameters.rgdispidNamedArgs = &put;
    parameters.cNamedArgs = 1;
    // An object value is assigned by reference (DISPATCH_PROPERTYPUTREF) and any other value by
    // value; either way the value travels as the single argument named DISPID_PROPERTYPUT.
    flags = args.size() == 1 && args[0].GetType() == Variant::Type::Object ? DISPATCH_PROPERTYPUTREF
                                                                           : DISPATCH_PROPERTYPUT;
  }
  OwnedVariant value;
  ExceptionRecord exception;
  UINT badArgument = 0;
  // A put asks for no result. The exception record frees whatever the component reports on
  // failure; the failure itself shows only as false.
  HRESULT hr = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                               kind == DispatchKind::Put ? nullptr : value.Put(), &exception.info,
                               &badArgument);
  if (FAILED(hr))
    return false;
  result = kind == DispatchKind::Put ? Variant() : FromVariant(value.Get());
  return true;
}

std::shared_ptr<Dispatch> CreateSystemComponent(std::u16string_view progId,
                                                std::u16string_view probeMember) {
  std::u16string id(progId);
  CLSID clsid;
  // c_str gives the NUL-terminated text the call needs.
  if (FAILED(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(id.c_str()), &clsid)))
    return nullptr;
  ComPtr<IDispatch> object;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IDispatch, object.PutVoid()))) {
    return nullptr;
  }
  auto component = std::make_shared<SystemDispatch>(std::move(object));
  // The probe catches objects that are created but cannot be driven through their dispatch.
  if (!probeMember.empty() && !component->HasMember(probeMember))
    return nullptr;
  return component;
}

}  // namespace vantrel
