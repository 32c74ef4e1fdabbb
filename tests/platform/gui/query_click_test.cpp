// The query button, on both systems: clearing at the click, the
// empty-number message box, one worker per accepted click, Enter in the
// number field (supersede_test.cpp has what a later click does).
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "WindowUnderTest.h"

using namespace vantrel;

namespace {

TEST(QueryClick, EmptyNumberShowsTheMessageBoxAndStartsNothing) {
  Runs runs;
  auto window = MakeQueryWindow(runs.Routine());
  window->SetText(kLogBox, "old trace\r\n");
  window->SetText(kScratchBox, "old answer");
  const SeenMessageBox seen = ClickThroughMessageBox(*window);

  ASSERT_TRUE(seen.seen);
  EXPECT_TRUE(seen.text == u"请输入快递单号");
  EXPECT_TRUE(seen.caption == u"单号为空");
  EXPECT_TRUE(seen.informationIcon);
  EXPECT_TRUE(seen.okOnly);
  EXPECT_TRUE(seen.ownedByWindow);
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(window->GetText(kLogBox), "");
  EXPECT_EQ(window->GetText(kScratchBox), "");

  // The next accepted click is the first run there is.
  window->SetText(kNumberBox, "1");
  window->Click();
  ASSERT_TRUE(PumpUntil([&] { return runs.started == 1; }));
  PumpFor(100);
  std::lock_guard lock(runs.mutex);
  EXPECT_EQ(runs.numbers, std::vector<TextValue>{"1"});
}

TEST(QueryClick, TheButtonClicksAndOneBlankStartsAWorkerFromClearedBoxes) {
  Runs runs;
  auto window = MakeQueryWindow(runs.Routine());
  const TextValue company = Gbk("某某快递");
  window->SetText(kLogBox, "old trace\r\n");
  window->SetText(kScratchBox, "old answer");
  window->SetText(kStatusLine, company);
  window->SetText(kNumberBox, " ");
  ClickQueryButton(*window);
  // Cleared at the click, before the worker has done anything.
  EXPECT_EQ(window->GetText(kLogBox), "");
  EXPECT_EQ(window->GetText(kScratchBox), "");
  EXPECT_EQ(window->GetText(kStatusLine), company);
  ASSERT_TRUE(PumpUntil([&] { return runs.started == 1; }));
  std::lock_guard lock(runs.mutex);
  EXPECT_EQ(runs.numbers, std::vector<TextValue>{" "});
}

TEST(QueryClick, EnterInTheNumberFieldRunsTheQuery) {
  Runs runs;
  auto window = MakeQueryWindow(runs.Routine());
  window->SetText(kNumberBox, "SF123");
  PressEnterInNumberBox(*window);
  ASSERT_TRUE(PumpUntil([&] { return runs.started == 1; }));
  PumpFor(100);
  EXPECT_EQ(window->GetText(kNumberBox), "SF123");
  // The query does not take the focus from where the user typed.
  EXPECT_TRUE(HasFocus(*window, kNumberBox));
  std::lock_guard lock(runs.mutex);
  EXPECT_EQ(runs.numbers, std::vector<TextValue>{"SF123"});
}

}  // namespace
