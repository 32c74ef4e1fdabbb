// The control operations on the Win32 controls: exact bytes through a
// worker's hand-over to the GUI thread, what the controls themselves hold,
// line breaks as the platform counts them, and the user's edits.
#include <atomic>

#include <gtest/gtest.h>

#include "../WindowUnderTest.h"

using namespace vantrel;

namespace {

DWORD CaretOf(HWND edit) {
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, end) << "a selection where an empty one was expected";
  return end;
}

TEST(Controls, WorkerGetsBackExactlyTheBytesPutInAndTheControlHoldsThem) {
  struct Case {
    const char* what;
    TextValue text;
    int logLines;  // lines the log shows
  };
  const Case cases[] = {
      {"CR LF lines", "a\r\nb\r\n", 3},
      {"empty lines", "\r\n\r\nx", 3},
      {"a break cut in two", "ab\r\ncd", 2},
      {"lone CR", "a\rb\r", 1},
      // Wine's edit control breaks the line there; Windows' does not.
      {"lone LF", "\na\nb", 0},
      {"Chinese", Gbk("快递\r\n单号：123"), 2},
      {"40,000 bytes", LongText(40000), 0},
      {"100,000 bytes", LongText(100000), 0},
      {"empty", "", 1},
  };
  const ControlId boxes[] = {kLogBox, kScratchBox, kNumberBox, kStatusLine};
  auto window = MakeQueryWindow({});
  const HWND log = window->Control(kLogBox);
  for (const Case& c : cases) {
    for (ControlId box : boxes) {
      SCOPED_TRACE(std::string(c.what) + " in control " + std::to_string(static_cast<int>(box)));
      TextValue afterSet, afterAppend;
      std::u16string heldAfterSet;
      RunWorker(*window, [&](WindowControls& controls) {
        controls.SetText(box, c.text);
        afterSet = controls.GetText(box);
        heldAfterSet = ControlText(window->Control(box));
        // In two pieces, cut in the middle (even inside a CR LF).
        controls.SetText(box, c.text.substr(0, Middle(c.text)));
        controls.AppendText(box, c.text.substr(Middle(c.text)));
        afterAppend = controls.GetText(box);
      });
      EXPECT_EQ(afterSet, c.text);
      EXPECT_EQ(afterAppend, c.text);
      EXPECT_TRUE(heldAfterSet == GbkToWide(c.text)) << "the control holds another text";
      EXPECT_TRUE(ControlText(window->Control(box)) == GbkToWide(c.text));
      if (box == kLogBox && c.logLines > 0) {
        EXPECT_EQ(SendMessageW(log, EM_GETLINECOUNT, 0, 0), c.logLines);
      }
    }
  }
  EXPECT_EQ(window->UserEditCount(kLogBox), 0u);
}

TEST(Controls, SelectionStartCountsALineBreakAsTwoCharacters) {
  auto window = MakeQueryWindow({});
  const HWND log = window->Control(kLogBox);
  window->SetText(kLogBox, Gbk("快递\r\ncd"));
  const struct {
    int offset;
    DWORD caret;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}, {5, 5}, {6, 6}, {99, 6}, {-1, 0}};
  for (const auto& c : cases) {
    RunWorker(*window,
              [&](WindowControls& controls) { controls.SetSelectionStart(kLogBox, c.offset); });
    EXPECT_EQ(CaretOf(log), c.caret) << c.offset;
  }
}

TEST(Controls, AppendShowsTheEndAndSelectionStartTheTop) {
  auto window = MakeQueryWindow({});
  const HWND log = window->Control(kLogBox);
  RunWorker(*window, [](WindowControls& controls) {
    for (int i = 0; i < 200; ++i) controls.AppendText(kLogBox, "line\r\n");
  });
  EXPECT_GT(SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), 150);
  EXPECT_EQ(CaretOf(log), static_cast<DWORD>(GetWindowTextLengthW(log)));

  RunWorker(*window, [](WindowControls& controls) { controls.SetSelectionStart(kLogBox, 1); });
  EXPECT_EQ(SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(CaretOf(log), 1u);

  // The box writes to the control once a frame: within one, the last of an
  // append and a selection is where the caret ends.
  RunWorker(*window, [](WindowControls& controls) {
    controls.AppendText(kLogBox, "more\r\n");
    controls.SetSelectionStart(kLogBox, 1);
  });
  EXPECT_EQ(CaretOf(log), 1u);
  RunWorker(*window, [](WindowControls& controls) {
    controls.SetSelectionStart(kLogBox, 1);
    controls.AppendText(kLogBox, "last\r\n");
  });
  EXPECT_GT(SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), 150);
  EXPECT_EQ(CaretOf(log), static_cast<DWORD>(GetWindowTextLengthW(log)));

  // A new text shows its beginning.
  window->AppendText(kLogBox, "end");
  window->SetText(kLogBox, LongText(5000));
  EXPECT_EQ(SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(CaretOf(log), 0u);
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
