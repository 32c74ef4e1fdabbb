// What assistive technology reads of the window, on both systems (Qt's
// accessibility interface of each control, or the object
// AccessibleObjectFromWindow gives for its window), and where Tab takes the
// focus.
#include <gtest/gtest.h>

#include "WindowUnderTest.h"

using namespace vantrel;

namespace {

struct AccessibleCase {
  ControlId id;
  const char16_t* name;
  AccessibleRole role;
};

const AccessibleCase kAccessible[] = {
    {kNumberBox, u"快递单号", AccessibleRole::EditableText},
    {kQueryButton, u"查询", AccessibleRole::PushButton},
    {kLogBox, u"日志", AccessibleRole::EditableText},
    {kStatusLine, u"快递公司", AccessibleRole::StaticText},
};

TEST(WindowAccessibility, EachControlHasItsNameAndRole) {
  auto window = MakeQueryWindow({});
  for (const AccessibleCase& c : kAccessible) {
    SCOPED_TRACE(static_cast<int>(c.id));
    const AccessibleRead read = ReadAccessible(*window, c.id);
    ASSERT_TRUE(read.found);
    EXPECT_TRUE(read.name == c.name);
    EXPECT_TRUE(read.role == c.role);
    // The object is the control's: it leads back to the control.
    EXPECT_TRUE(read.isTheControl);
  }
}

TEST(WindowAccessibility, FieldsTellTheirTextAndTheStatusLineItsCompany) {
  auto window = MakeQueryWindow({});
  window->SetText(kNumberBox, Gbk("VT100001"));
  EXPECT_TRUE(ReadAccessible(*window, kNumberBox).value == u"VT100001");
  EXPECT_TRUE(ReadAccessible(*window, kStatusLine).description == u"等待查询...");
  window->SetText(kStatusLine, Gbk("顺丰速运"));
  const AccessibleRead status = ReadAccessible(*window, kStatusLine);
  EXPECT_TRUE(status.description == u"顺丰速运");
  EXPECT_TRUE(status.name == u"快递公司");
}

TEST(WindowAccessibility, TabMovesNumberFieldButtonLogAndShiftTabBack) {
  auto window = MakeQueryWindow({});
  FocusOn(*window, kNumberBox);
  ASSERT_TRUE(HasFocus(*window, kNumberBox));
  for (const ControlId next : {kQueryButton, kLogBox, kNumberBox}) {
    PressTab(*window, false);
    EXPECT_TRUE(HasFocus(*window, next)) << static_cast<int>(next);
  }
  for (const ControlId previous : {kLogBox, kQueryButton, kNumberBox}) {
    PressTab(*window, true);
    EXPECT_TRUE(HasFocus(*window, previous)) << static_cast<int>(previous);
  }
  // Tab leaves no tab character behind in the fields it passes.
  EXPECT_TRUE(ShownText(*window, kNumberBox).empty());
  EXPECT_TRUE(ShownText(*window, kLogBox).empty());
  EXPECT_EQ(window->GetText(kNumberBox), TextValue());
  EXPECT_EQ(window->GetText(kLogBox), TextValue());
}

}  // namespace
