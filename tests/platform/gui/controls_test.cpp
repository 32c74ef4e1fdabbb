// The control operations on both systems: exact bytes through a worker's
// hand-over to the GUI thread, and a selection start that counts a line
// break as two characters.
#include <string>

#include <gtest/gtest.h>

#include "BoxTextCases.h"
#include "WindowUnderTest.h"
#include "support/Platform.h"

using namespace vantrel;

namespace {

TEST(Controls, WorkerGetsBackExactlyTheBytesPutIn) {
  auto window = MakeQueryWindow({});
  for (const BoxTextCase& c : BoxTextCases()) {
    for (ControlId box : kWrittenBoxes) {
      SCOPED_TRACE(std::string(c.what) + " in control " + std::to_string(static_cast<int>(box)));
      TextValue afterSet, afterAppend;
      RunWorker(*window, [&](WindowControls& controls) {
        controls.SetText(box, c.text);
        afterSet = controls.GetText(box);
        // In two pieces, cut in the middle (even inside a CR LF).
        controls.SetText(box, c.text.substr(0, Middle(c.text)));
        controls.AppendText(box, c.text.substr(Middle(c.text)));
        afterAppend = controls.GetText(box);
      });
      EXPECT_EQ(afterSet, c.text);
      EXPECT_EQ(afterAppend, c.text);
      if (box == kLogBox && c.logLines > 0) {
        EXPECT_EQ(LogLineCount(*window), c.logLines);
      }
    }
  }
  EXPECT_EQ(window->UserEditCount(kLogBox), 0u);
}

TEST(Controls, SelectionStartCountsALineBreakAsTwoCharacters) {
  auto window = MakeQueryWindow({});
  window->SetText(kLogBox, Gbk("快递\r\ncd"));
  // Where the caret lands: the Win32 control counts CR LF as two places, the
  // Qt box as one (kNotAsked: that system's row asks nothing there).
  constexpr int kNotAsked = -9;
  const struct {
    int offset, win32Caret, qtCaret;
  } cases[] = {{0, 0, 0}, {1, 1, 1},         {2, 2, 2},  {3, kNotAsked, 2}, {4, 4, 3},
               {5, 5, 4}, {6, 6, kNotAsked}, {99, 6, 5}, {-1, 0, 0}};
  for (const auto& c : cases) {
    const int expected = kOnWindows ? c.win32Caret : c.qtCaret;
    if (expected == kNotAsked)
      continue;
    RunWorker(*window,
              [&](WindowControls& controls) { controls.SetSelectionStart(kLogBox, c.offset); });
    EXPECT_EQ(CaretOf(*window, kLogBox), expected) << c.offset;
  }
}

}  // namespace
