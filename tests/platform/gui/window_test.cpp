// The window on both systems: the in-memory window starts with its texts,
// the scratch box is a real control lying above the log, and Esc closes the
// window from wherever the focus is.
#include <gtest/gtest.h>

#include "WindowUnderTest.h"
#include "app/MemoryWindow.h"
#include "platform/gui/ControlTable.h"

using namespace vantrel;

namespace {

TEST(Window, TheInMemoryWindowStartsWithTheWindowsTexts) {
  auto window = MakeQueryWindow({});
  MemoryWindow memory;
  EXPECT_FALSE(window->GetText(kContactLabel).empty());
  for (const ControlLayout& c : WindowControlTable())
    EXPECT_EQ(memory.GetText(c.id), window->GetText(c.id)) << c.name;
}

TEST(Window, ScratchBoxIsARealControlAboveTheLog) {
  auto window = MakeQueryWindow({});
  EXPECT_TRUE(IsShown(*window, kScratchBox));
  EXPECT_EQ(ControlAt(*window, 660, 180), kScratchBox);
  EXPECT_EQ(ControlAt(*window, 600, 180), kLogBox);
}

TEST(Window, EscClosesTheWindowFromWhereverTheFocusIs) {
  for (ControlId id : {kNumberBox, kLogBox, kScratchBox, kQueryButton}) {
    SCOPED_TRACE(static_cast<int>(id));
    auto window = MakeQueryWindow({});
    PressEsc(*window, id);
    EXPECT_TRUE(PumpUntil([&] { return IsClosed(*window); }, 5000));
  }
}

}  // namespace
