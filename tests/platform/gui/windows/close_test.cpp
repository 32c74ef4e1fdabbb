// The window program as a child process: RunWindow shows the window centred,
// and closing it (its close button, or Esc) while a query runs ends the
// program at once with code 0.
#include <gtest/gtest.h>

#include "WindowTest.h"

using namespace vantrel;

namespace {

// Starts the close helper as a child process, waits for its visible main window, checks that the
// window is centred with a 752 by 420 client area, starts a query and waits until it writes to the
// log, then closes the window by Esc or by WM_CLOSE. The test expects the child to end within 20
// seconds with exit code 0.
std::wstring HelperPath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring helper(path);
  // Keeps the directory with its trailing separator; with no separator, npos + 1 wraps to 0 and
  // only the helper's file name remains.
  helper.resize(helper.find_last_of(L"\\/") + 1);
  return helper + L"gui_close_helper.exe";
}

struct Search {
  DWORD process;
  HWND found = nullptr;
};

// Returning FALSE stops EnumWindows at the first visible window of the child's process with the
// program's window class.
BOOL CALLBACK FindProgramWindow(HWND window, LPARAM search) {
  auto& s = *reinterpret_cast<Search*>(search);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (process != s.process || lstrcmpW(className, kWindowClassName) != 0 ||
      !IsWindowVisible(window))
    return TRUE;
  s.found = window;
  return FALSE;
}

// The child's window once it is shown; null after the time-out.
HWND WaitForWindow(DWORD process) {
  Search search{process};
  // Up to 400 tries 50 ms apart, so about 20 seconds before giving up.
  for (int i = 0; i < 400 && search.found == nullptr; ++i) {
    EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr)
      Sleep(50);
  }
  return search.found;
}

LRESULT TextLength(HWND control) {
  DWORD_PTR length = 0;
  // SMTO_ABORTIFHUNG with a 2-second limit keeps a busy child from blocking the test; on failure
  // the length stays 0.
  SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length);
  return static_cast<LRESULT>(length);
}

TEST(WindowClose, TheProgramShowsItsWindowCentredAndEndsWithCodeZeroWhenClosedDuringAQuery) {
  for (const char* how : {"esc", "close"}) {
    SCOPED_TRACE(how);
    std::wstring commandLine = L"\"" + HelperPath() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &started));
    const KernelHandle process(started.hProcess);
    const KernelHandle thread(started.hThread);

    const HWND window = WaitForWindow(started.dwProcessId);
    ASSERT_NE(window, nullptr) << "the program showed no window";
    RECT outer;
    GetWindowRect(window, &outer);
    // 756 by 447 is the outer size; on a 1920 by 1080 screen the window is at (582, 316).
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 756) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - 447) / 2);
    const RECT client = ClientRect(window);
    EXPECT_EQ(client.right, 752);
    EXPECT_EQ(client.bottom, 420);

    // A number, a click, and the query writing into the log.
    const HWND number = GetDlgItem(window, ChildWindowId(kNumberBox));
    const HWND button = GetDlgItem(window, ChildWindowId(kQueryButton));
    const HWND log = GetDlgItem(window, ChildWindowId(kLogBox));
    ASSERT_TRUE(number && button && log);
    SendMessageW(number, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"1"));
    // Posted rather than sent, so the test is not blocked while the child's query runs.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(ChildWindowId(kQueryButton), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    bool busy = false;
    for (int i = 0; i < 400 && !busy; ++i) {
      // The log reaching 20 characters shows that the query is appending; there are 400 tries 20
      // ms apart.
      busy = TextLength(log) >= 20;
      if (!busy)
        Sleep(20);
    }
    ASSERT_TRUE(busy) << "the query did not run";

    if (std::string(how) == "esc")
      PostMessageW(number, WM_KEYDOWN, VK_ESCAPE, 1);
    else
      PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(process.Get(), 20000), WAIT_OBJECT_0)
        << "the program did not end";
    // Starts at 1 so that a failed GetExitCodeProcess cannot pass as 0.
    DWORD code = 1;
    GetExitCodeProcess(process.Get(), &code);
    EXPECT_EQ(code, 0u);
  }
}

}  // namespace
