// The system's automation objects behind our Dispatch interface: members by
// name through IDispatch::GetIDsOfNames and Invoke, values converted with
// VariantConvert.h. Create, call and release one on the thread that made it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ComPtr_win.h"
#include "platform/com/Dispatch.h"

namespace vantrel {

class SystemDispatch : public Dispatch {
 public:
  explicit SystemDispatch(ComPtr<IDispatch> object) : object_(std::move(object)) {}

  bool Invoke(std::u16string_view name, DispatchKind kind, std::span<const Variant> args,
              Variant& result) override;
  // True when the object's dispatch knows the member: a probe of whether it
  // can be driven at all.
  bool HasMember(std::u16string_view name);
  IDispatch* Get() const { return object_.Get(); }

 private:
  bool IdOf(std::u16string_view name, DISPID& id);

  ComPtr<IDispatch> object_;
  std::vector<std::pair<std::u16string, DISPID>> ids_;  // names asked before
};

// The system's component of `progId` (CLSIDFromProgID, CoCreateInstance,
// in process or local server), or null. With `probeMember`, also null when
// its dispatch does not know that member.
std::shared_ptr<Dispatch> CreateSystemComponent(std::u16string_view progId,
                                                std::u16string_view probeMember = {});

}  // namespace vantrel
