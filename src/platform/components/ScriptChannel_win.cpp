// The program's end of the pipe is overlapped, so that every wait has its
// deadline; the host's own end is a plain handle, on which the same calls
// simply complete before they return.
#include "platform/WindowsHeaders.h"

#include <algorithm>
#include <cstdint>

#include "platform/KernelHandle_win.h"
#include "platform/components/ScriptChannel.h"

namespace vantrel {

namespace {

HANDLE ThreadEvent() {
  // One per thread, kept: a call makes no kernel object of its own.
  thread_local KernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  return event.Get();
}

std::int64_t Transfer(HANDLE pipe, char* data, std::size_t size, bool write,
                      ScriptDeadline deadline) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = ThreadEvent();
  if (overlapped.hEvent == nullptr)
    return -1;
  ResetEvent(overlapped.hEvent);
  const auto count = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  BOOL done = write ? WriteFile(pipe, data, count, nullptr, &overlapped)
                    : ReadFile(pipe, data, count, nullptr, &overlapped);
  if (!done && GetLastError() != ERROR_IO_PENDING)
    return -1;
  DWORD moved = 0;
  if (!done) {
    DWORD wait = INFINITE;
    if (deadline != ScriptDeadline::max()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      wait = static_cast<DWORD>(std::clamp<std::int64_t>(left.count() + 1, 0, 1 << 30));
    }
    if (WaitForSingleObject(overlapped.hEvent, wait) != WAIT_OBJECT_0) {
      CancelIoEx(pipe, &overlapped);
      GetOverlappedResult(pipe, &overlapped, &moved, TRUE);
      return -1;
    }
  }
  if (!GetOverlappedResult(pipe, &overlapped, &moved, FALSE) || moved == 0)
    return -1;
  return moved;
}

}  // namespace

std::int64_t SendSome(ScriptChannel channel, const char* data, std::size_t size,
                      ScriptDeadline deadline) {
  // WriteFile only reads the buffer; Transfer serves both directions.
  return Transfer(channel, const_cast<char*>(data), size, true, deadline);
}

std::int64_t ReceiveSome(ScriptChannel channel, char* data, std::size_t size,
                         ScriptDeadline deadline) {
  return Transfer(channel, data, size, false, deadline);
}

}  // namespace vantrel
