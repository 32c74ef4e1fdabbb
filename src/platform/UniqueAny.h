// The owner of one handle of the operating system or a C library: it closes
// the handle with `Close` when it goes, unless the handle is null. It moves
// and never copies. A caller that must close at a given point calls Reset().
//
//   using UniqueFont = UniqueAny<HFONT, DeleteObject>;
#pragma once

#include <utility>

namespace vantrel {

template <class Handle, auto Close>
class UniqueAny {
 public:
  UniqueAny() = default;
  explicit UniqueAny(Handle handle) noexcept : handle_(handle) {}
  UniqueAny(UniqueAny&& other) noexcept : handle_(other.Release()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;
  ~UniqueAny() { Reset(); }

  Handle Get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != Handle{}; }

  // Closes the handle held, if any, and holds `handle` instead.
  void Reset(Handle handle = Handle{}) noexcept {
    if (handle_ != Handle{})
      Close(handle_);
    handle_ = handle;
  }
  Handle Release() noexcept { return std::exchange(handle_, Handle{}); }

 private:
  Handle handle_{};
};

}  // namespace vantrel
