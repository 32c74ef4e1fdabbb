// The window program with a query that never stops using the controls: the
// window tests click it and close it during that query.
#include <chrono>

#include "app/QueryWindow.h"

namespace vantrel {
namespace {

void BusyQuery(WindowControls& controls) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end)
    controls.AppendText(kLogBox, controls.GetText(kNumberBox));
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  return vantrel::RunQueryWindow(argc, argv, vantrel::BusyQuery);
}
