/*
 * Wires the window's events. Creation loads the logo picture. A click clears the log and scratch
 * box, then either shows a message for an empty number or starts a worker running the query.
 */
#include "app/QueryWindow.h"

#include <utility>

#include "app/StatusTexts.h"

namespace vantrel {

void OnWindowCreated(WindowHost& window) {
  window.SetPicture(kLogoPicture, LogoBytes());
}

void OnQueryClicked(WindowHost& window, const QueryRoutine& query) {
  window.SetText(kLogBox, TextValue());
  window.SetText(kScratchBox, TextValue());
  const TextValue number = window.GetText(kNumberBox);
  if (number.empty()) {
    window.MessageBox(EmptyNumberText(), EmptyNumberCaption(), MB_OK | MB_ICONINFORMATION);
    return;
  }
  window.StartThread(query);
}

WindowEvents QueryWindowEvents(QueryRoutine query) {
  WindowEvents events;
  events.created = [](WindowHost& window) { OnWindowCreated(window); };
  // The routine is moved into the handler once, and each accepted click starts a worker from that
  // stored copy.
  events.queryClicked = [query = std::move(query)](WindowHost& window) {
    OnQueryClicked(window, query);
  };
  return events;
}

int RunQueryWindow(int argc, char** argv, QueryRoutine query) {
  RunWindow(argc, argv, QueryWindowEvents(std::move(query)));
}

}  // namespace vantrel
