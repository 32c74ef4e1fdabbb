// vantrel: the tracking window. It takes no command line and reads no
// environment of its own; only the program name reaches Qt.
#include "app/QueryWindow.h"
#include "app/TrackingQuery.h"
#include "platform/components/Components.h"

namespace vantrel {
namespace {

// The query each accepted click runs on its own worker thread.
void TrackingQuery(WindowControls& controls) {
  RunTrackingQuery(controls, {VANTREL_DETECTION_HOST, VANTREL_TRACE_HOST});
}

}  // namespace
}  // namespace vantrel

using namespace vantrel;

int main(int argc, char** argv) {
  RegisterBuiltInComponents();
  return RunQueryWindow(argc, argv, TrackingQuery);
}
