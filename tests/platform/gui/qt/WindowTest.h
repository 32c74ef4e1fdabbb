// Helpers of the window tests: a window wired to the real click handlers and
// a test's own query routine; pumping and GBK literals from tests/support.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "../WindowProbes.h"
#include "app/QueryWindow.h"
#include "platform/gui/ControlTable.h"
#include "platform/gui/qt/QtMainWindow.h"
#include "support/Gbk.h"
#include "support/PumpUntil.h"

namespace vantrel {

inline int PixelsOf(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour;
  }
  return count;
}

// The window the tests of both systems make (WindowUnderTest.h).
using TestedWindow = QtMainWindow;

inline std::unique_ptr<QtMainWindow> MakeQueryWindow(QueryRoutine query) {
  auto window = std::make_unique<QtMainWindow>(QueryWindowEvents(std::move(query)));
  window->show();
  return window;
}

template <typename T>
T* ControlAs(QtMainWindow& window, ControlId id) {
  return qobject_cast<T*>(window.Control(id));
}

// The text a box shows, as the toolkit holds it.
inline std::u16string ShownText(QtMainWindow& window, ControlId id) {
  if (auto* box = ControlAs<QPlainTextEdit>(window, id))
    return box->document()->toRawText().toStdU16String();
  return ControlAs<QLineEdit>(window, id)->text().toStdU16String();
}

// An empty selection at the end of the log box's text.
inline bool CaretAtEnd(QtMainWindow& window, ControlId id) {
  auto* box = ControlAs<QPlainTextEdit>(window, id);
  return !box->textCursor().hasSelection() &&
         box->textCursor().position() == box->document()->characterCount() - 1;
}

// Text typed at the end of the log box, as the user types it.
inline void TypeAtEnd(QtMainWindow& window, ControlId id) {
  auto* box = ControlAs<QPlainTextEdit>(window, id);
  box->moveCursor(QTextCursor::End);
  box->textCursor().insertText(QStringLiteral("typed"));
}

// The lines the log box shows.
inline int LogLineCount(QtMainWindow& window) {
  return ControlAs<QPlainTextEdit>(window, kLogBox)->blockCount();
}

// Where the caret of the log box is, in the box's own places.
inline int CaretOf(QtMainWindow& window, ControlId id) {
  return ControlAs<QPlainTextEdit>(window, id)->textCursor().position();
}

// How many random texts the edit tests take.
inline constexpr int kRandomEditRounds = 500;

inline AccessibleRead ReadAccessible(QtMainWindow& window, ControlId id) {
  QWidget* control = window.Control(id);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  AccessibleRead read;
  if (accessible == nullptr)
    return read;
  read.found = true;
  read.name = accessible->text(QAccessible::Name).toStdU16String();
  read.value = accessible->text(QAccessible::Value).toStdU16String();
  read.description = accessible->text(QAccessible::Description).toStdU16String();
  switch (accessible->role()) {
    case QAccessible::EditableText:
      read.role = AccessibleRole::EditableText;
      break;
    case QAccessible::Button:
      read.role = AccessibleRole::PushButton;
      break;
    case QAccessible::StaticText:
      read.role = AccessibleRole::StaticText;
      break;
    default:
      break;
  }
  read.isTheControl = accessible->object() == control;
  return read;
}

inline void FocusOn(QtMainWindow& window, ControlId id) {
  QApplication::setActiveWindow(&window);
  window.Control(id)->setFocus();
}

inline bool HasFocus(QtMainWindow& window, ControlId id) {
  return QApplication::focusWidget() == window.Control(id);
}

// Tab, or Shift+Tab, pressed and released where the focus is.
inline void PressTab(QtMainWindow&, bool back) {
  const Qt::Key key = back ? Qt::Key_Backtab : Qt::Key_Tab;
  const Qt::KeyboardModifiers modifiers = back ? Qt::ShiftModifier : Qt::NoModifier;
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QCoreApplication::sendEvent(QApplication::focusWidget(), &release);
}

inline bool IsShown(QtMainWindow& window, ControlId id) {
  return window.Control(id)->isVisible();
}

// The control under a point of the window's client area (a box's inner part
// counts as the box); none where there is none.
inline std::optional<ControlId> ControlAt(QtMainWindow& window, int x, int y) {
  for (QWidget* child = window.childAt(x, y); child != nullptr; child = child->parentWidget()) {
    for (const ControlLayout& c : WindowControlTable()) {
      if (window.Control(c.id) == child)
        return c.id;
    }
  }
  return std::nullopt;
}

// Esc pressed in a control, as the user presses it there.
inline void PressEsc(QtMainWindow& window, ControlId id) {
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(window.Control(id), &esc);
}

inline bool IsClosed(QtMainWindow& window) {
  return !window.isVisible();
}

inline void ClickQueryButton(QtMainWindow& window) {
  ControlAs<QPushButton>(window, kQueryButton)->click();
}

inline void PressEnterInNumberBox(QtMainWindow& window) {
  FocusOn(window, kNumberBox);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(window.Control(kNumberBox), &enter);
}

// Clicks the query button; a timer reads the message box the click shows and
// presses its OK.
inline SeenMessageBox ClickThroughMessageBox(QtMainWindow& window) {
  SeenMessageBox seen;
  auto* timer = new QTimer(&window);
  QObject::connect(timer, &QTimer::timeout, [timer, &window, &seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr)
      return;
    seen.seen = true;
    seen.text = box->text().toStdU16String();
    seen.caption = box->windowTitle().toStdU16String();
    seen.informationIcon = box->icon() == QMessageBox::Information;
    seen.okOnly = box->standardButtons() == QMessageBox::Ok;
    seen.ownedByWindow = box->parentWidget() == &window;
    seen.modal = box->windowModality() == Qt::ApplicationModal;
    box->button(QMessageBox::Ok)->click();
    timer->deleteLater();
  });
  timer->start(10);
  window.Click();
  return seen;
}

}  // namespace vantrel
