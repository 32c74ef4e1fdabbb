// The control operations on the Qt boxes, what only they have to show: the
// scroll position after an append, painting after a burst of writes, the
// user's edits, and a long line kept out of layout (../controls_test.cpp has
// what both systems share).
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

#include <gtest/gtest.h>

#include "../WindowUnderTest.h"

using namespace vantrel;

namespace {

TEST(Controls, AppendShowsTheEndAndSelectionStartTheTop) {
  auto window = MakeQueryWindow({});
  auto* log = ControlAs<QPlainTextEdit>(*window, kLogBox);
  RunWorker(*window, [](WindowControls& controls) {
    for (int i = 0; i < 200; ++i) controls.AppendText(kLogBox, "line\r\n");
  });
  QScrollBar* bar = log->verticalScrollBar();
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(log->textCursor().position(), log->document()->characterCount() - 1);

  RunWorker(*window, [](WindowControls& controls) { controls.SetSelectionStart(kLogBox, 1); });
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(log->textCursor().position(), 1);
}

// Writes that come faster than frames are painted once; the last state of a
// burst must still reach the screen without any further write.
TEST(Controls, TheEndOfABurstOfWritesIsPainted) {
  auto window = MakeQueryWindow({});
  auto* log = ControlAs<QPlainTextEdit>(*window, kLogBox);
  const QColor text = log->palette().color(QPalette::Active, QPalette::Text);
  RunWorker(*window, [](WindowControls& controls) {
    controls.SetText(kLogBox, "");
    for (int i = 0; i < 100; ++i) {
      controls.SetText(kLogBox, "");
      controls.AppendText(kLogBox, "MMMMMMMMMMMMMMMMMMMM\r\n");
    }
  });
  PumpFor(100);
  EXPECT_GT(PixelsOf(log->grab().toImage(), text), 20);
}

TEST(Controls, TextTheUserTypesIsWhatTheNextReadGives) {
  auto window = MakeQueryWindow({});
  auto* log = ControlAs<QPlainTextEdit>(*window, kLogBox);
  auto* number = ControlAs<QLineEdit>(*window, kNumberBox);
  window->SetText(kLogBox, "a\r\nb");
  window->SetText(kNumberBox, "12");
  window->AppendText(kLogBox, "b");
  window->SetText(kLogBox, "a\r\nb");
  window->SetSelectionStart(kLogBox, 1);
  ASSERT_EQ(window->GetText(kLogBox), "a\r\nb");
  // The program's own changes are no user edits.
  ASSERT_EQ(window->UserEditCount(kLogBox), 0u);
  ASSERT_EQ(window->UserEditCount(kNumberBox), 0u);

  log->moveCursor(QTextCursor::End);
  log->textCursor().insertText(QString::fromUtf8("\n件"));  // Enter, then a character
  number->end(false);
  number->insert(QStringLiteral("3"));

  EXPECT_EQ(window->GetText(kLogBox), "a\r\nb\r\n" + Gbk("件"));
  EXPECT_EQ(window->GetText(kNumberBox), "123");
  EXPECT_GT(window->UserEditCount(kLogBox), 0u);
  EXPECT_GT(window->UserEditCount(kNumberBox), 0u);
  // Setting the text it had before the user's edit changes the box back.
  window->SetText(kNumberBox, "12");
  EXPECT_EQ(number->text(), "12");
}

TEST(Controls, ALongLineTextIsWholeOnceTheUserReachesTheBox) {
  auto window = MakeQueryWindow({});
  auto* scratch = ControlAs<QLineEdit>(*window, kScratchBox);
  const TextValue text = LongText(100000);
  window->SetText(kScratchBox, text.substr(0, 10));
  window->AppendText(kScratchBox, text.substr(10));

  QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
  QCoreApplication::sendEvent(scratch, &focusIn);
  EXPECT_EQ(scratch->cursorPosition(), scratch->text().size());
  scratch->insert(QStringLiteral("!"));
  EXPECT_EQ(window->GetText(kScratchBox), text + "!");
  scratch->selectAll();
  scratch->del();
  EXPECT_EQ(window->GetText(kScratchBox), "");
}

// Laying out a few MB in a line box stalls the window: focusing the box and
// typing there keep the text it does not show aside, and the box still reads
// as its whole text.
TEST(Controls, FocusAndTypingKeepALongLineTextOutOfLayout) {
  auto window = MakeQueryWindow({});
  auto* scratch = ControlAs<QLineEdit>(*window, kScratchBox);
  const TextValue text = LongText(100000);
  window->SetText(kScratchBox, text);

  QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
  QCoreApplication::sendEvent(scratch, &focusIn);
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QCoreApplication::sendEvent(scratch, &typed);
  EXPECT_LT(scratch->text().size(), 1000);
  EXPECT_EQ(window->GetText(kScratchBox), "x" + text);

  // A caret key may go past the shown part: the box takes the whole text first.
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QCoreApplication::sendEvent(scratch, &end);
  EXPECT_GT(scratch->text().size(), 50000);
  EXPECT_EQ(scratch->cursorPosition(), scratch->text().size());
  scratch->insert(QStringLiteral("!"));
  EXPECT_EQ(window->GetText(kScratchBox), "x" + text + "!");
}

// Replacing the log's end must leave the bytes and the document that setting
// the whole text leaves (a text that is not well-formed reads back as the
// box converted it), wherever the end begins: inside a line break, inside
// a double-byte character, after a byte the text operations take for a lead
// byte though the box does not.
}  // namespace
