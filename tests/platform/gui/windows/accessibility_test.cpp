// What assistive technology reads of the Win32 window (the object
// AccessibleObjectFromWindow gives for each control's window), and where Tab
// takes the focus.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <string>

#include "WindowTest.h"
#include "platform/com/Com.h"

using namespace vantrel;

namespace {

struct AccessibleCase {
  ControlId id;
  const char* name;  // UTF-8
  LONG role;
};

const AccessibleCase kAccessible[] = {
    {kNumberBox, "快递单号", ROLE_SYSTEM_TEXT},
    {kQueryButton, "查询", ROLE_SYSTEM_PUSHBUTTON},
    {kLogBox, "日志", ROLE_SYSTEM_TEXT},
    {kStatusLine, "快递公司", ROLE_SYSTEM_STATICTEXT},
};

// The control's client object; released when it goes.
class AccessibleOf {
 public:
  explicit AccessibleOf(HWND control) {
    AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                               reinterpret_cast<void**>(&object_));
  }
  AccessibleOf(const AccessibleOf&) = delete;
  AccessibleOf& operator=(const AccessibleOf&) = delete;
  ~AccessibleOf() {
    if (object_ != nullptr)
      object_->Release();
  }
  IAccessible* Get() const { return object_; }
  IAccessible* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  IAccessible* object_ = nullptr;
};

VARIANT Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

// A BSTR property as a text; "(none)" when there is none.
template <class Getter>
std::u16string Text(Getter get) {
  BSTR text = nullptr;
  if (FAILED(get(&text)) || text == nullptr)
    return u"(none)";
  std::u16string result(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
  SysFreeString(text);
  return result;
}

TEST(WindowAccessibility, EachControlHasItsNameAndRole) {
  const ComEntry com;
  auto window = MakeQueryWindow({});
  for (const AccessibleCase& c : kAccessible) {
    SCOPED_TRACE(c.name);
    const HWND control = window->Control(c.id);
    const AccessibleOf object(control);
    ASSERT_TRUE(object);
    EXPECT_EQ(Text([&](BSTR* out) { return object->get_accName(Self(), out); }), Wide(c.name));
    VARIANT role;
    VariantInit(&role);
    ASSERT_EQ(object->get_accRole(Self(), &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, c.role);
    // The object is the control's: the system finds its window from it.
    HWND found = nullptr;
    EXPECT_EQ(WindowFromAccessibleObject(object.Get(), &found), S_OK);
    EXPECT_EQ(found, control);
  }
}

TEST(WindowAccessibility, FieldsTellTheirTextAndTheStatusLineItsCompany) {
  const ComEntry com;
  auto window = MakeQueryWindow({});
  window->SetText(kNumberBox, Gbk("VT100001"));
  {
    const AccessibleOf number(window->Control(kNumberBox));
    ASSERT_TRUE(number);
    EXPECT_EQ(Text([&](BSTR* out) { return number->get_accValue(Self(), out); }), u"VT100001");
  }
  const AccessibleOf status(window->Control(kStatusLine));
  ASSERT_TRUE(status);
  EXPECT_EQ(Text([&](BSTR* out) { return status->get_accDescription(Self(), out); }),
            Wide("等待查询..."));
  window->SetText(kStatusLine, Gbk("顺丰速运"));
  EXPECT_EQ(Text([&](BSTR* out) { return status->get_accDescription(Self(), out); }),
            Wide("顺丰速运"));
  EXPECT_EQ(Text([&](BSTR* out) { return status->get_accName(Self(), out); }), Wide("快递公司"));
}

// A key as the user types it into the control that has the focus.
void Type(WPARAM key, bool shift) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
  const HWND focus = GetFocus();
  SendMessageW(focus, WM_KEYDOWN, key, 0);
  SendMessageW(focus, WM_CHAR, key, 0);
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
}

TEST(WindowAccessibility, TabMovesNumberFieldButtonLogAndShiftTabBack) {
  auto window = MakeQueryWindow({});
  const HWND number = window->Control(kNumberBox);
  const HWND button = window->Control(kQueryButton);
  const HWND log = window->Control(kLogBox);
  SetFocus(number);
  ASSERT_EQ(GetFocus(), number);
  for (const HWND next : {button, log, number}) {
    Type(VK_TAB, false);
    EXPECT_EQ(GetFocus(), next);
  }
  for (const HWND previous : {log, button, number}) {
    Type(VK_TAB, true);
    EXPECT_EQ(GetFocus(), previous);
  }
  // Tab leaves no tab character behind in the fields it passes.
  EXPECT_EQ(ControlText(number), u"");
  EXPECT_EQ(ControlText(log), u"");
}

}  // namespace
