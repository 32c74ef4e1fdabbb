// Closing the window while a worker waits on a control operation ends the
// program at once with code 0 (run as a child process).
#include <gtest/gtest.h>

#include "support/ChildProcess.h"

using namespace vantrel;

namespace {

TEST(WindowClose, ClosingDuringAQueryEndsTheProgramWithCodeZero) {
  for (const char* how : {"esc", "close"}) {
    SCOPED_TRACE(how);
    const ChildRun run = RunChild({VANTREL_GUI_CLOSE_HELPER, how}, std::chrono::seconds(20),
                                  {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_NE(run.status, -1) << "the program did not start or did not end";
    EXPECT_EQ(run.ExitCode(), 0) << "the program was ended by a signal or failed: " << run.err;
  }
}

}  // namespace
