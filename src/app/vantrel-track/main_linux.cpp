// vantrel-track: the tracking query without a window (see TrackCommand.h).
#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "app/vantrel-track/TrackCommand.h"
#include "platform/components/Components.h"

using namespace vantrel;

int main(int argc, char** argv) {
  RegisterBuiltInComponents();
  // The script engine needs an application object.
  QCoreApplication application(argc, argv);
  return RunTrackCommand(argc, argv, std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
