/*
 * Starts a program with its output and error streams on two pipes, then polls every 20 ms,
 * emptying both pipes without blocking until the process ends or its limit passes. Only the pipes'
 * write ends go to the child, and the parent closes its own copies after the start. A run past the
 * limit is terminated and left with `ended` false, and whatever output arrived by then is kept.
 */
#include "support/windows/ChildProgram.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <type_traits>

namespace vantrel {

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// One call to measure and one to convert; an empty text gives size 0 and an empty result.
std::wstring Wide(const std::string& utf8) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// A pipe whose write end the child inherits.
bool MakePipe(Handle& read, Handle& write) {
  // Both ends start inheritable; the read end is made private below so the child receives only the
  // write end.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE r = nullptr;
  HANDLE w = nullptr;
  if (!CreatePipe(&r, &w, &inherit, 1 << 20))
    return false;
  read.reset(r);
  write.reset(w);
  return SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0) != 0;
}

// Reads what the pipe holds now, without waiting for more.
void Drain(HANDLE pipe, std::string& into) {
  DWORD available = 0;
  // Reads only the byte count PeekNamedPipe reports, so it never waits. It stops once the pipe is
  // empty, or once peeking fails, as it does after every writer has closed.
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    const std::size_t at = into.size();
    into.resize(at + available);
    DWORD got = 0;
    if (!ReadFile(pipe, into.data() + at, available, &got, nullptr)) {
      into.resize(at);
      return;
    }
    into.resize(at + got);
  }
}

}  // namespace

ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                      std::chrono::seconds limit) {
  ProgramRun run;
  Handle outRead, outWrite, errRead, errWrite;
  if (!MakePipe(outRead, outWrite) || !MakePipe(errRead, errWrite))
    return run;
  // Every argument is quoted, so one holding spaces stays one argument.
  std::wstring commandLine = L"\"" + Wide(path) + L"\"";
  for (const std::string& argument : arguments) commandLine += L" \"" + Wide(argument) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = outWrite.get();
  startup.hStdError = errWrite.get();
  PROCESS_INFORMATION created{};
  const auto start = std::chrono::steady_clock::now();
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &created))
    return run;
  run.started = true;
  const Handle process(created.hProcess);
  CloseHandle(created.hThread);
  // The parent's copies are closed so the pipes break once the child and whatever inherited them
  // close theirs.
  outWrite.reset();
  errWrite.reset();

  // Polled rather than read to the end: a process the child started may hold
  // the pipes open after the child has ended.
  const auto deadline = start + limit;
  for (;;) {
    Drain(outRead.get(), run.out);
    Drain(errRead.get(), run.err);
    // The 20 ms wait is also the polling interval, which keeps a chatty child from blocking on a
    // full pipe.
    if (WaitForSingleObject(process.get(), 20) == WAIT_OBJECT_0) {
      run.ended = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      TerminateProcess(process.get(), 1);
      // Waits up to 10 s for the end. If the process is still alive then, the exit code read below
      // is STILL_ACTIVE rather than 1.
      WaitForSingleObject(process.get(), 10000);
      break;
    }
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Drain(outRead.get(), run.out);
  Drain(errRead.get(), run.err);
  GetExitCodeProcess(process.get(), &run.exitCode);
  return run;
}

}  // namespace vantrel
