// The tracking query in the real window (Qt's offscreen platform): every
// outcome, and a second click while a slow query runs.
#include <atomic>

#include <gtest/gtest.h>

#include "TrackFixture.h"
#include "app/QueryWindow.h"
#include "platform/gui/qt/QtMainWindow.h"
#include "support/PumpUntil.h"

using namespace vantrel;

namespace {

struct TrackedWindow {
  std::atomic<int> finished{0};
  std::unique_ptr<QtMainWindow> window;

  explicit TrackedWindow(const ServiceHosts& hosts) {
    window =
        std::make_unique<QtMainWindow>(QueryWindowEvents([this, hosts](WindowControls& controls) {
          RunTrackingQuery(controls, hosts);
          ++finished;
        }));
    window->show();
  }

  void Query(const std::string& number) {
    window->SetText(kNumberBox, Gbk(number));
    window->Click();
  }
};

TEST(QueryWindow, EveryOutcomeOfTheDemoNumbers) {
  TrackedWindow tracked(DemoHosts(SharedDemo()));
  int queries = 0;
  for (const OutcomeRow& row : OutcomeRows()) {
    SCOPED_TRACE(row.number);
    tracked.Query(row.number);
    ++queries;
    ASSERT_TRUE(PumpUntil([&] { return tracked.finished == queries; }, 30000));
    EXPECT_EQ(tracked.window->GetText(kStatusLine), Gbk(row.status));
    EXPECT_EQ(tracked.window->GetText(kLogBox), Gbk(row.log));
  }
}

TEST(QueryWindow, ASecondClickWhileASlowQueryRunsShowsOnlyTheSecondQuery) {
  DemoService& demo = SharedDemo();
  TrackedWindow tracked(DemoHosts(demo));
  const int tracesBefore = demo.TraceRequestCount();
  tracked.Query("VT300001");  // the trace service waits 3 s before answering
  ASSERT_TRUE(PumpUntil([&] { return demo.TraceRequestCount() > tracesBefore; }, 30000));
  tracked.Query("VT100003");

  // Both workers end; the slow one's late output must not reach the window.
  ASSERT_TRUE(PumpUntil([&] { return tracked.finished == 2; }, 30000));
  PumpFor(100);
  EXPECT_EQ(tracked.window->GetText(kStatusLine), Gbk("海鹦物流"));
  EXPECT_EQ(tracked.window->GetText(kLogBox), "");
  EXPECT_EQ(tracked.window->GetText(kScratchBox).find("VT300001"), TextValue::npos);
}

}  // namespace
