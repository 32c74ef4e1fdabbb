// Rewriting the end of a box, on both systems: what the control shows and
// what it gives back are what setting the whole text leaves, and a box the
// user has changed is left as it is.
#include <random>

#include <gtest/gtest.h>

#include "EventLogRounds.h"
#include "ReplaceEndCases.h"
#include "WindowUnderTest.h"

using namespace vantrel;

namespace {

TEST(Controls, ReplacingTheEndLeavesWhatSettingTheWholeTextLeaves) {
  auto window = MakeQueryWindow({});
  for (const ReplaceEndCase& c : ReplaceEndCases()) {
    const TextValue whole = c.Whole();
    SCOPED_TRACE(whole);
    window->SetText(kLogBox, whole);
    const std::u16string wholeShown = ShownText(*window, kLogBox);
    const TextValue wholeHeld = window->GetText(kLogBox);
    window->SetText(kLogBox, c.before);
    RunWorker(*window, [&](WindowControls& controls) {
      EXPECT_TRUE(controls.ReplaceTextEnd(kLogBox, c.from, c.end, 0));
    });
    EXPECT_TRUE(ShownText(*window, kLogBox) == wholeShown);
    EXPECT_EQ(window->GetText(kLogBox), wholeHeld);
    EXPECT_TRUE(CaretAtEnd(*window, kLogBox));
  }
  // A box the user has changed is left as it is.
  TypeAtEnd(*window, kLogBox);
  const TextValue typed = window->GetText(kLogBox);
  EXPECT_FALSE(window->ReplaceTextEnd(kLogBox, 0, "x", 0));
  EXPECT_EQ(window->GetText(kLogBox), typed);
}

TEST(Controls, ReplacingTheEndMatchesSettingTheWholeTextOnRandomTexts) {
  std::mt19937 random(16);
  auto window = MakeQueryWindow({});
  for (int i = 0; i < kRandomEditRounds; ++i) {
    const ReplaceEndCase c = RandomReplaceEndCase(random);
    const TextValue whole = c.Whole();
    window->SetText(kLogBox, whole);
    const std::u16string wholeShown = ShownText(*window, kLogBox);
    const TextValue wholeHeld = window->GetText(kLogBox);
    window->SetText(kLogBox, c.before);
    ASSERT_TRUE(window->ReplaceTextEnd(kLogBox, c.from, c.end, 0));
    ASSERT_TRUE(ShownText(*window, kLogBox) == wholeShown) << i;
    ASSERT_EQ(window->GetText(kLogBox), wholeHeld) << i;
  }
}

TEST(Controls, EventLogReadsAsTheWholeRewriteOnTheLogBox) {
  auto window = MakeQueryWindow({});
  ExpectEventLogReadsAsTheWholeRewrite(*window);
}

}  // namespace
