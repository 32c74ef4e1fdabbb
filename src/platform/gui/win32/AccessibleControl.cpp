/*
 * Answers WM_GETOBJECT for a control with a COM object that wraps the system's standard accessible
 * object. The name, role and description come from the control table, and every other IAccessible
 * and IDispatch call passes to the wrapped object. AnswerAccessibleObject builds the wrapper with
 * one reference and hands it to LresultFromObject. It then drops its own reference, so only the
 * client's references keep the wrapper alive.
 */
#include "platform/gui/win32/AccessibleControl.h"

// After windows.h, which they need.
#include <oleacc.h>

#include <atomic>
#include <string>
#include <utility>

#include "platform/codepage/CodePage.h"

namespace vantrel {

namespace {

// Roles not listed fall back to a client area.
LONG SystemRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::EditableText:
      return ROLE_SYSTEM_TEXT;
    case AccessibleRole::PushButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::StaticText:
      return ROLE_SYSTEM_STATICTEXT;
  }
  return ROLE_SYSTEM_CLIENT;
}

// Only the control itself, not a child element, gets the table's name, role and description.
bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// Length-counted, so the text needs no terminator; a null result means the allocation failed.
BSTR WideBstr(const std::u16string& text) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                           static_cast<UINT>(text.size()));
}

// The buffer has room for the terminator GetWindowTextW writes, and the count it returns leaves
// the terminator out, so resize trims to the text. An empty or unreadable text gives an empty
// string.
std::u16string WindowTextOf(HWND window) {
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(
      window, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()))));
  return text;
}

// Everything but the name, role and description is the system object's.
class Accessible final : public IAccessible, public IOleWindow {
 public:
  // Takes over the caller's one reference to system; the object's own count starts at 1 for its
  // creator.
  Accessible(HWND control, IAccessible* system, std::u16string name, LONG role, bool described)
      : control_(control),
        system_(system),
        name_(std::move(name)),
        role_(role),
        describedByText_(described) {}
  Accessible(const Accessible&) = delete;
  Accessible& operator=(const Accessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr)
      return E_POINTER;
    // IUnknown and IDispatch both resolve to the IAccessible base, so each of them yields the same
    // pointer.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
    } else if (iid == IID_IOleWindow) {
      *out = static_cast<IOleWindow*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  // Atomic, so AddRef and Release from different threads keep the count exact.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The last Release deletes the object, the only way it can end since the destructor is private.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0)
      delete this;
    return left;
  }

  // IOleWindow
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr)
      return E_POINTER;
    *window = control_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return system_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return system_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return system_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argument) override {
    return system_->Invoke(id, iid, locale, flags, parameters, result, exception, argument);
  }

  // IAccessible: ours
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // Children, and controls whose table name is empty, get the system's name.
    if (!IsSelf(child) || name_.empty())
      return system_->get_accName(child, name);
    if (name == nullptr)
      return E_POINTER;
    *name = WideBstr(name_);
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!IsSelf(child))
      return system_->get_accRole(child, role);
    if (role == nullptr)
      return E_POINTER;
    // Clears the VARIANT before it is filled in.
    VariantInit(role);
    role->vt = VT_I4;
    role->lVal = role_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    // Read from the window at each call, so the description follows every change of the label's
    // text.
    if (!IsSelf(child) || !describedByText_)
      return system_->get_accDescription(child, description);
    if (description == nullptr)
      return E_POINTER;
    *description = WideBstr(WindowTextOf(control_));
    return *description != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  // IAccessible: the system's
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return system_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return system_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return system_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return system_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return system_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return system_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return system_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return system_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return system_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return system_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return system_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return system_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return system_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return system_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
    return system_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return system_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return system_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return system_->put_accValue(child, value);
  }

 private:
  // Gives back the one reference taken over at construction.
  ~Accessible() { system_->Release(); }

  HWND control_;
  IAccessible* system_;  // owned: one reference
  std::u16string name_;  // empty: the system's
  LONG role_;
  bool describedByText_;
  std::atomic<ULONG> references_{1};
};

}  // namespace

// Other object ids stay with the system, and so does the answer when the system's object cannot be
// made.
LRESULT AnswerAccessibleObject(HWND control, const ControlAccessibility& accessibility,
                               WPARAM wParam, LPARAM lParam) {
  // The object id is a 32-bit value, sign-extended or not.
  if (static_cast<LONG>(lParam) != OBJID_CLIENT)
    return 0;
  IAccessible* system = nullptr;
  if (FAILED(CreateStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&system))) ||
      system == nullptr)
    return 0;
  // A control is described by its own text only when it is a status line named by another control,
  // the same rule the Qt window keeps.
  const bool described =
      accessibility.role == AccessibleRole::StaticText && accessibility.namedBy != accessibility.id;
  auto* object =
      new Accessible(control, system, GbkToWide(GbkFromUtf8(AccessibleName(accessibility))),
                     SystemRole(accessibility.role), described);
  // LresultFromObject takes its own reference for the client. The Release after it drops the
  // creator's reference, which frees the object at once if LresultFromObject failed.
  const LRESULT answer =
      LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
  object->Release();
  // A negative answer is a failed HRESULT; 0 then leaves the answer to the system.
  return answer < 0 ? 0 : answer;
}

}  // namespace vantrel
