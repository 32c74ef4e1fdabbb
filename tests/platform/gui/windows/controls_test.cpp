// The control operations on the Win32 controls, what only they have to
// show: what the controls themselves hold, the first visible line and the
// caret after appends, and the user's edits (../controls_test.cpp has what
// both systems share).
#include <atomic>

#include <gtest/gtest.h>

#include "../BoxTextCases.h"
#include "../WindowUnderTest.h"

using namespace vantrel;

namespace {

TEST(Controls, TheWin32ControlsHoldTheTextsAWorkerPutIn) {
  auto window = MakeQueryWindow({});
  for (const BoxTextCase& c : BoxTextCases()) {
    for (ControlId box : kWrittenBoxes) {
      SCOPED_TRACE(std::string(c.what) + " in control " + std::to_string(static_cast<int>(box)));
      std::u16string heldAfterSet;
      RunWorker(*window, [&](WindowControls& controls) {
        controls.SetText(box, c.text);
        heldAfterSet = ControlText(window->Control(box));
        controls.SetText(box, c.text.substr(0, Middle(c.text)));
        controls.AppendText(box, c.text.substr(Middle(c.text)));
      });
      EXPECT_TRUE(heldAfterSet == GbkToWide(c.text)) << "the control holds another text";
      EXPECT_TRUE(ControlText(window->Control(box)) == GbkToWide(c.text));
    }
  }
}

TEST(Controls, AppendShowsTheEndAndSelectionStartTheTop) {
  auto window = MakeQueryWindow({});
  const HWND log = window->Control(kLogBox);
  RunWorker(*window, [](WindowControls& controls) {
    for (int i = 0; i < 200; ++i) controls.AppendText(kLogBox, "line\r\n");
  });
  EXPECT_GT(SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), 150);
  EXPECT_EQ(CaretOf(*window, kLogBox), GetWindowTextLengthW(log));

  RunWorker(*window, [](WindowControls& controls) { controls.SetSelectionStart(kLogBox, 1); });
  EXPECT_EQ(SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(CaretOf(*window, kLogBox), 1);

  // The box writes to the control once a frame: within one, the last of an
  // append and a selection is where the caret ends.
  RunWorker(*window, [](WindowControls& controls) {
    controls.AppendText(kLogBox, "more\r\n");
    controls.SetSelectionStart(kLogBox, 1);
  });
  EXPECT_EQ(CaretOf(*window, kLogBox), 1);
  RunWorker(*window, [](WindowControls& controls) {
    controls.SetSelectionStart(kLogBox, 1);
    controls.AppendText(kLogBox, "last\r\n");
  });
  EXPECT_GT(SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), 150);
  EXPECT_EQ(CaretOf(*window, kLogBox), GetWindowTextLengthW(log));

  // A new text shows its beginning.
  window->AppendText(kLogBox, "end");
  window->SetText(kLogBox, LongText(5000));
  EXPECT_EQ(SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(CaretOf(*window, kLogBox), 0);
}

TEST(Controls, TextTheUserTypesIsWhatTheNextReadGives) {
  auto window = MakeQueryWindow({});
  const HWND log = window->Control(kLogBox);
  const HWND number = window->Control(kNumberBox);
  window->SetText(kLogBox, "a\r\nb");
  window->SetText(kNumberBox, "12");
  window->AppendText(kLogBox, "b");
  window->SetText(kLogBox, "a\r\nb");
  window->SetSelectionStart(kLogBox, 1);
  ASSERT_TRUE(window->ReplaceTextEnd(kLogBox, 3, "b", 0));
  ASSERT_EQ(window->GetText(kLogBox), "a\r\nb");
  // The program's own changes are no user edits.
  ASSERT_EQ(window->UserEditCount(kLogBox), 0u);
  ASSERT_EQ(window->UserEditCount(kNumberBox), 0u);

  // Enter, then a character, at the log's end; a digit in the number field.
  SendMessageW(log, EM_SETSEL, 4, 4);
  SendMessageW(log, WM_CHAR, VK_RETURN, 0);
  SendMessageW(log, WM_CHAR, L'件', 0);
  SendMessageW(number, EM_SETSEL, 2, 2);
  SendMessageW(number, WM_CHAR, L'3', 0);

  EXPECT_EQ(window->GetText(kLogBox), "a\r\nb\r\n" + Gbk("件"));
  EXPECT_EQ(window->GetText(kNumberBox), "123");
  EXPECT_GT(window->UserEditCount(kLogBox), 0u);
  EXPECT_GT(window->UserEditCount(kNumberBox), 0u);
  // Setting the text it had before the user's edit changes the box back.
  window->SetText(kNumberBox, "12");
  EXPECT_TRUE(ControlText(number) == u"12");
}

// Replacing the log's end must leave the bytes and the control's text that
// setting the whole text leaves, wherever the end begins: inside a line
// break, inside a double-byte character, after a byte the text operations
// take for a lead byte though the control does not.
}  // namespace
