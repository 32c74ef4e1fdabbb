// What assistive technology reads of the window (Qt's accessibility
// interface of each control), and where Tab takes the focus.
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

#include "GuiTest.h"

using namespace vantrel;

namespace {

struct AccessibleCase {
  ControlId id;
  const char* name;  // UTF-8
  QAccessible::Role role;
};

const AccessibleCase kAccessible[] = {
    {kNumberBox, "快递单号", QAccessible::EditableText},
    {kQueryButton, "查询", QAccessible::Button},
    {kLogBox, "日志", QAccessible::EditableText},
    {kStatusLine, "快递公司", QAccessible::StaticText},
};

QString Read(QWidget* control, QAccessible::Text text) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  return accessible != nullptr ? accessible->text(text) : QStringLiteral("(none)");
}

TEST(WindowAccessibility, EachControlHasItsNameAndRole) {
  auto window = MakeQueryWindow({});
  for (const AccessibleCase& c : kAccessible) {
    SCOPED_TRACE(c.name);
    QWidget* control = window->Control(c.id);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(c.name));
    EXPECT_EQ(accessible->role(), c.role);
    EXPECT_EQ(accessible->object(), control);
  }
  // The number field's label leads to it.
  EXPECT_EQ(ControlAs<QLabel>(*window, kNumberCaption)->buddy(), window->Control(kNumberBox));
}

TEST(WindowAccessibility, FieldsTellTheirTextAndTheStatusLineItsCompany) {
  auto window = MakeQueryWindow({});
  window->SetText(kNumberBox, Gbk("VT100001"));
  EXPECT_EQ(Read(window->Control(kNumberBox), QAccessible::Value), "VT100001");
  QWidget* status = window->Control(kStatusLine);
  EXPECT_EQ(Read(status, QAccessible::Description), QString::fromUtf8("等待查询..."));
  window->SetText(kStatusLine, Gbk("顺丰速运"));
  EXPECT_EQ(Read(status, QAccessible::Description), QString::fromUtf8("顺丰速运"));
  EXPECT_EQ(Read(status, QAccessible::Name), QString::fromUtf8("快递公司"));
}

void Type(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QCoreApplication::sendEvent(QApplication::focusWidget(), &release);
}

TEST(WindowAccessibility, TabMovesNumberFieldButtonLogAndShiftTabBack) {
  auto window = MakeQueryWindow({});
  QApplication::setActiveWindow(window.get());
  QWidget* number = window->Control(kNumberBox);
  QWidget* button = window->Control(kQueryButton);
  QWidget* log = window->Control(kLogBox);
  number->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), number);
  for (QWidget* next : {button, log, number}) {
    Type(Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
  for (QWidget* previous : {log, button, number}) {
    Type(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), previous);
  }
  // Tab leaves no tab character behind in the fields it passes.
  EXPECT_EQ(window->GetText(kNumberBox), TextValue());
  EXPECT_EQ(window->GetText(kLogBox), TextValue());
}

}  // namespace
