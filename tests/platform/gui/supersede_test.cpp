// What a click does to a query that is still running, the same on both
// systems: the later click supersedes it, and a worker that outlives its
// window loses it safely. Built into the window tests of each.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "WindowUnderTest.h"

using namespace vantrel;

namespace {

// A run that waits until the test lets it go, then writes and reads.
struct HeldRun {
  std::atomic<bool> go{false}, done{false};
  TextValue numberRead = "unread";
};

TEST(QueryClick, ASecondClickSupersedesTheRunningQuery) {
  HeldRun first, second;
  std::atomic<int> runCount{0};
  auto window = MakeQueryWindow([&](WindowControls& controls) {
    HeldRun& run = ++runCount == 1 ? first : second;
    while (!run.go) std::this_thread::yield();
    controls.SetText(kStatusLine, &run == &first ? "first" : "mine");
    controls.AppendText(kLogBox, &run == &first ? "first\r\n" : "second\r\n");
    run.numberRead = controls.GetText(kNumberBox);
    run.done = true;
  });
  window->SetText(kNumberBox, "111");
  window->Click();
  ASSERT_TRUE(PumpUntil([&] { return runCount == 1; }));
  window->SetText(kLogBox, "first's partial trace\r\n");

  window->SetText(kNumberBox, "222");
  window->Click();
  EXPECT_EQ(window->GetText(kLogBox), "");
  ASSERT_TRUE(PumpUntil([&] { return runCount == 2; }));
  second.go = true;
  ASSERT_TRUE(PumpUntil([&] { return second.done.load(); }));
  first.go = true;
  ASSERT_TRUE(PumpUntil([&] { return first.done.load(); }));

  EXPECT_EQ(second.numberRead, "222");
  EXPECT_EQ(first.numberRead, "");  // dropped
  EXPECT_EQ(window->GetText(kLogBox), "second\r\n");
  EXPECT_EQ(window->GetText(kStatusLine), "mine");
}

TEST(QueryClick, AWorkerOutlivingItsWindowIsDroppedSafely) {
  HeldRun run;
  auto window = MakeQueryWindow([&](WindowControls& controls) {
    while (!run.go) std::this_thread::yield();
    controls.SetText(kLogBox, "late");
    run.numberRead = controls.GetText(kNumberBox);
    run.done = true;
  });
  window->SetText(kNumberBox, "1");
  window->Click();
  window.reset();
  run.go = true;
  ASSERT_TRUE(PumpUntil([&] { return run.done.load(); }));
  EXPECT_EQ(run.numberRead, "");
}

}  // namespace
