// Owners of GDI resources: an object (font, brush, bitmap), deleted when
// its owner goes, a memory device context with one object selected, and a
// window's client-area device context.
#pragma once

#include "platform/UniqueAny.h"
#include "platform/WindowsHeaders.h"

namespace vantrel {

// A font, brush or bitmap, deleted when its owner goes.
template <class Handle>
using GdiObject = UniqueAny<Handle, DeleteObject>;

// A memory DC compatible with `dc`, holding `object` while it lives.
class MemoryDc {
 public:
  MemoryDc(HDC dc, HGDIOBJ object) : dc_(CreateCompatibleDC(dc)) {
    if (dc_ != nullptr)
      old_ = SelectObject(dc_, object);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  ~MemoryDc() {
    if (dc_ == nullptr)
      return;
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }

  HDC Get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// The device context of the window's client area, given back when it goes.
class ClientDc {
 public:
  explicit ClientDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ClientDc(const ClientDc&) = delete;
  ClientDc& operator=(const ClientDc&) = delete;
  ~ClientDc() {
    if (dc_ != nullptr)
      ReleaseDC(window_, dc_);
  }
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

}  // namespace vantrel
