// The query button of the Win32 window, what only it has to show: Enter in
// the number field leaves the focus there (query_click_test.cpp has the rest).
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "../WindowUnderTest.h"

using namespace vantrel;

namespace {

TEST(QueryClickWin32, EnterKeepsTheFocusInTheNumberField) {
  Runs runs;
  auto window = MakeQueryWindow(runs.Routine());
  window->SetText(kNumberBox, "SF123");
  PressEnterInNumberBox(*window);
  ASSERT_TRUE(PumpUntil([&] { return runs.started == 1; }));
  PumpFor(100);
  EXPECT_EQ(GetFocus(), window->Control(kNumberBox));
}

}  // namespace
