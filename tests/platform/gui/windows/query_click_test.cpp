// The query button of the Win32 window: clearing at the click, the
// empty-number message box, one worker per accepted click, Enter in the
// number field (supersede_test.cpp has what a later click does).
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../WindowUnderTest.h"

using namespace vantrel;

namespace {

// What the message box showed; filled by a timer of the GUI thread, which
// runs inside the box's own message loop and then presses its OK button.
struct SeenBox {
  HWND owner = nullptr;
  bool seen = false;
  std::u16string text, caption;
  bool informationIcon = false;
  bool okOnly = false;
  bool ownedByWindow = false;
  bool ownerDisabled = false;
};
SeenBox* seenBox = nullptr;

BOOL CALLBACK FindMessageBox(HWND window, LPARAM found) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window))
    return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

void CALLBACK ReadMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindMessageBox, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr || seenBox == nullptr)
    return;
  KillTimer(nullptr, timer);
  SeenBox& seen = *seenBox;
  seen.seen = true;
  seen.caption = ControlText(box);
  seen.text = ControlText(GetDlgItem(box, 0xFFFF));  // the box's message
  // The icon is the one static that shows an icon.
  const HICON information = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_INFORMATION));
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child))
      seen.informationIcon =
          reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == information;
  }
  auto visible = [&](int id) {
    const HWND button = GetDlgItem(box, id);
    return button != nullptr && IsWindowVisible(button);
  };
  seen.okOnly = visible(vantrel::IDOK) && !visible(vantrel::IDCANCEL) && !visible(vantrel::IDYES) &&
                !visible(vantrel::IDNO);
  seen.ownedByWindow = GetWindow(box, GW_OWNER) == seen.owner;
  seen.ownerDisabled = !IsWindowEnabled(seen.owner);
  PostMessageW(box, WM_COMMAND, vantrel::IDOK, 0);
}

TEST(QueryClick, EmptyNumberShowsTheMessageBoxAndStartsNothing) {
  Runs runs;
  auto window = MakeQueryWindow(runs.Routine());
  window->SetText(kLogBox, "old trace\r\n");
  window->SetText(kScratchBox, "old answer");
  SeenBox seen;
  seen.owner = window->Handle();
  seenBox = &seen;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadMessageBox);
  window->Click();
  KillTimer(nullptr, timer);
  seenBox = nullptr;

  ASSERT_TRUE(seen.seen);
  EXPECT_TRUE(seen.text == Wide("请输入快递单号"));
  EXPECT_TRUE(seen.caption == Wide("单号为空"));
  EXPECT_TRUE(seen.informationIcon);
  EXPECT_TRUE(seen.okOnly);
  EXPECT_TRUE(seen.ownedByWindow);
  EXPECT_TRUE(seen.ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(window->Handle()));
  EXPECT_EQ(window->GetText(kLogBox), "");
  EXPECT_EQ(window->GetText(kScratchBox), "");

  // The next accepted click is the first run there is.
  window->SetText(kNumberBox, "1");
  window->Click();
  ASSERT_TRUE(PumpUntil([&] { return runs.started == 1; }));
  PumpFor(100);
  std::lock_guard lock(runs.mutex);
  EXPECT_EQ(runs.numbers, std::vector<TextValue>{"1"});
}

TEST(QueryClick, TheButtonClicksAndOneBlankStartsAWorkerFromClearedBoxes) {
  Runs runs;
  auto window = MakeQueryWindow(runs.Routine());
  const TextValue company = Gbk("某某快递");
  window->SetText(kLogBox, "old trace\r\n");
  window->SetText(kScratchBox, "old answer");
  window->SetText(kStatusLine, company);
  window->SetText(kNumberBox, " ");
  SendMessageW(window->Control(kQueryButton), BM_CLICK, 0, 0);
  // Cleared at the click, before the worker has done anything.
  EXPECT_EQ(window->GetText(kLogBox), "");
  EXPECT_EQ(window->GetText(kScratchBox), "");
  EXPECT_EQ(window->GetText(kStatusLine), company);
  ASSERT_TRUE(PumpUntil([&] { return runs.started == 1; }));
  std::lock_guard lock(runs.mutex);
  EXPECT_EQ(runs.numbers, std::vector<TextValue>{" "});
}

TEST(QueryClick, EnterInTheNumberFieldRunsTheQueryAndKeepsTheFocus) {
  Runs runs;
  auto window = MakeQueryWindow(runs.Routine());
  const HWND number = window->Control(kNumberBox);
  window->SetText(kNumberBox, "SF123");
  SetFocus(number);
  // As typed: the key's character comes from the loop's TranslateMessage.
  PostMessageW(number, WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_TRUE(PumpUntil([&] { return runs.started == 1; }));
  PumpFor(100);
  EXPECT_EQ(GetFocus(), number);
  EXPECT_EQ(window->GetText(kNumberBox), "SF123");
  std::lock_guard lock(runs.mutex);
  EXPECT_EQ(runs.numbers, std::vector<TextValue>{"SF123"});
}

}  // namespace
