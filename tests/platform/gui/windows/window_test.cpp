// The Win32 window as it first appears: frame, every control's class, place,
// text, font, styles and colours, the scratch box drawn above the log, the
// logo, hidden selection, a label's old text going, and Esc at the window
// itself (../window_test.cpp has what both systems share).
#include <gtest/gtest.h>

#include "WindowTest.h"

using namespace vantrel;

namespace {

struct ControlCase {
  ControlId id;
  const char* name;
  const wchar_t* className;
  RECT place;        // left, top, right, bottom in the client area
  const char* text;  // UTF-8; null: checked on its own
  int fontPixels;    // 0: the default font
};

const ControlCase kControls[] = {
    {kContactLabel, "透明标签1", L"Static", {585, 96, 843, 120}, nullptr, 12},
    {kLogoPicture, "图片框4", L"Static", {19, 26, 99, 106}, "", 0},
    {kNumberCaption, "透明标签12", L"Static", {112, 28, 185, 60}, "快递单号:", 16},
    {kCompanyCaption, "透明标签13", L"Static", {110, 67, 184, 99}, "快递公司:", 16},
    {kStatusLine, "透明标签14", L"Static", {209, 71, 552, 94}, "等待查询...", 16},
    {kNumberBox, "编辑框3", L"Edit", {199, 31, 543, 57}, "", 12},
    {kQueryButton, "按钮_查询1", L"Button", {576, 31, 640, 57}, "查询", 0},
    {kLogBox, "编辑框_日志1", L"Edit", {0, 120, 752, 420}, "", 12},
    {kScratchBox, "编辑框4", L"Edit", {656, 176, 688, 184}, "", 0},
};

LONG StyleOf(HWND window) {
  return GetWindowLongW(window, GWL_STYLE);
}

TEST(Window, FrameIsFixedWithMinimiseButNoMaximiseAndCentred) {
  auto window = MakeQueryWindow({});
  const HWND handle = window->Handle();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(ControlText(handle), u"Vantrel");
  const RECT client = ClientRect(handle);
  EXPECT_EQ(client.right, 752);
  EXPECT_EQ(client.bottom, 420);

  const LONG style = StyleOf(handle);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_FALSE(GetWindowLongW(handle, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetWindow(handle, GW_OWNER), nullptr);  // listed in the taskbar

  // Centred by the outer size 756 x 447, whatever this system's frame.
  RECT outer;
  GetWindowRect(handle, &outer);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 756) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - 447) / 2);
  RECT framed{0, 0, 752, 420};
  AdjustWindowRectEx(&framed, static_cast<DWORD>(style), FALSE,
                     static_cast<DWORD>(GetWindowLongW(handle, GWL_EXSTYLE)));
  EXPECT_EQ(outer.right - outer.left, framed.right - framed.left);
  EXPECT_EQ(outer.bottom - outer.top, framed.bottom - framed.top);
}

TEST(Window, EveryControlHasItsClassPlaceTextAndFont) {
  auto window = MakeQueryWindow({});
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    const HWND control = window->Control(c.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetDlgItem(window->Handle(), ChildWindowId(c.id)), control);
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    EXPECT_EQ(lstrcmpiW(className, c.className), 0) << "class";
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(HWND_DESKTOP, window->Handle(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, c.place.left);
    EXPECT_EQ(place.top, c.place.top);
    EXPECT_EQ(place.right, c.place.right);
    EXPECT_EQ(place.bottom, c.place.bottom);
    if (c.text != nullptr) {
      EXPECT_EQ(window->GetText(c.id), Gbk(c.text));
      EXPECT_EQ(ControlText(control), Wide(c.text));
    }

    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW logFont{};
    ASSERT_TRUE(GetObjectW(font, sizeof logFont, &logFont));
    if (c.fontPixels == 0) {
      EXPECT_EQ(font, GetStockObject(DEFAULT_GUI_FONT));
      continue;
    }
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(logFont.lfFaceName)),
              Wide("微软雅黑"));
    EXPECT_EQ(logFont.lfHeight, -c.fontPixels);
    EXPECT_EQ(logFont.lfWeight, FW_NORMAL);
    // The font the control ends up with draws Chinese.
    const ClientDc dc(control);
    const HGDIOBJ old = SelectObject(dc.Get(), font);
    WORD glyph = 0;
    GetGlyphIndicesW(dc.Get(), L"递", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc.Get(), old);
    EXPECT_NE(glyph, 0xFFFF);
  }
}

TEST(Window, EditBoxesHaveTheirStylesAndNoLengthLimit) {
  auto window = MakeQueryWindow({});
  const LONG log = StyleOf(window->Control(kLogBox));
  EXPECT_EQ(log & (ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL),
            ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL);
  EXPECT_FALSE(log & (WS_VSCROLL | WS_HSCROLL | ES_NOHIDESEL | ES_READONLY | ES_AUTOHSCROLL));

  const HWND number = window->Control(kNumberBox);
  EXPECT_TRUE(StyleOf(number) & ES_AUTOHSCROLL);
  EXPECT_FALSE(StyleOf(number) & (ES_MULTILINE | ES_READONLY));

  const HWND scratch = window->Control(kScratchBox);
  EXPECT_FALSE(StyleOf(scratch) & ES_MULTILINE);
  EXPECT_TRUE(GetWindowLongW(scratch, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

  for (ControlId id : {kNumberBox, kLogBox, kScratchBox}) {
    EXPECT_GE(static_cast<DWORD>(SendMessageW(window->Control(id), EM_GETLIMITTEXT, 0, 0)),
              0x7FFFFFFEu);
  }
  // Labels show '&' as it is.
  EXPECT_TRUE(StyleOf(window->Control(kStatusLine)) & SS_NOPREFIX);
}

TEST(Window, LogIsWhiteOnGreyAndNumberFieldBlackOnWhite) {
  auto window = MakeQueryWindow({});
  const HWND log = window->Control(kLogBox);
  window->SetText(kLogBox, "MMMMMMMMMMMMMMMMMMMM\r\nMMMMMMMMMMMMMMMMMMMM");
  window->SetText(kNumberBox, "MMMMMMMMMMMMMMMMMMMM");
  UpdateWindow(window->Handle());
  RECT client = ClientRect(log);
  EXPECT_GT(PixelsOf(log, client, RGB(128, 128, 128)), client.right * client.bottom / 2);
  EXPECT_GT(PixelsOf(log, client, RGB(255, 255, 255)), 20);

  const HWND number = window->Control(kNumberBox);
  client = ClientRect(number);
  EXPECT_GT(PixelsOf(number, client, RGB(255, 255, 255)), client.right * client.bottom / 2);
  EXPECT_GT(PixelsOf(number, client, RGB(0, 0, 0)), 20);
}

// The edit control draws a WS_BORDER itself, one pixel wide, inside its
// area (the style bit itself it takes away).
TEST(Window, LogAndNumberFieldHaveASingleLineBorder) {
  auto window = MakeQueryWindow({});
  UpdateWindow(window->Handle());
  const struct {
    ControlId id;
    COLORREF inside;
  } cases[] = {{kLogBox, RGB(128, 128, 128)}, {kNumberBox, RGB(255, 255, 255)}};
  for (const auto& c : cases) {
    const HWND box = window->Control(c.id);
    const RECT client = ClientRect(box);
    const int middle = client.bottom / 2;
    EXPECT_EQ(PixelsOf(box, RECT{0, middle, 1, middle + 1}, c.inside), 0);
    EXPECT_EQ(PixelsOf(box, RECT{client.right - 1, middle, client.right, middle + 1}, c.inside), 0);
    EXPECT_EQ(PixelsOf(box, RECT{1, middle, 2, middle + 1}, c.inside), 1);
  }
}

// Drawn above the log too: its white inside shows on the grey log
// (window_test.cpp has where it lies).
TEST(Window, ScratchBoxIsDrawnAboveTheLog) {
  auto window = MakeQueryWindow({});
  UpdateWindow(window->Handle());
  EXPECT_EQ(PixelsOf(window->Handle(), RECT{670, 179, 674, 181}, RGB(255, 255, 255)), 8);
}

TEST(Window, CreatedEventShowsTheLogoStretched) {
  auto window = MakeQueryWindow({});
  const HWND picture = window->Control(kLogoPicture);
  EXPECT_TRUE(StyleOf(picture) & WS_BORDER);
  UpdateWindow(window->Handle());
  const RECT client = ClientRect(picture);
  ASSERT_EQ(client.right, 78);
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  // The logo's corners are transparent; its middle is its orange box, its
  // top its blue ground, all shrunk to the box.
  const ClientDc dc(picture);
  EXPECT_EQ(GetPixel(dc.Get(), 0, 0), background);
  const COLORREF middle = GetPixel(dc.Get(), 39, 39);
  EXPECT_GT(GetRValue(middle), 150);
  EXPECT_LT(GetBValue(middle), 100);
  const COLORREF top = GetPixel(dc.Get(), 39, 10);
  EXPECT_GT(GetBValue(top), 120);
  EXPECT_LT(GetRValue(top), 80);

  // Bytes that are no picture leave the box empty.
  window->SetPicture(kLogoPicture, ByteSet{1, 2, 3});
  UpdateWindow(window->Handle());
  EXPECT_EQ(PixelsOf(picture, client, background), client.right * client.bottom);
}

TEST(Window, ALabelsOldTextGoesWithANewOne) {
  auto window = MakeQueryWindow({});
  const HWND status = window->Control(kStatusLine);
  const RECT client = ClientRect(status);
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  UpdateWindow(window->Handle());
  ASSERT_LT(PixelsOf(status, client, background), client.right * client.bottom);
  window->SetText(kStatusLine, "");
  UpdateWindow(window->Handle());
  EXPECT_EQ(PixelsOf(status, client, background), client.right * client.bottom);
}

TEST(Window, LogSelectionIsHiddenWithoutFocus) {
  auto window = MakeQueryWindow({});
  const HWND log = window->Control(kLogBox);
  window->SetText(kLogBox, "selected selected selected\r\nselected");
  SendMessageW(log, EM_SETSEL, 0, -1);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const RECT client = ClientRect(log);

  SetFocus(log);
  UpdateWindow(window->Handle());
  ASSERT_EQ(GetFocus(), log);
  EXPECT_GT(PixelsOf(log, client, highlight), 100);

  SetFocus(window->Control(kNumberBox));
  UpdateWindow(window->Handle());
  DWORD start = 0, end = 0;
  SendMessageW(log, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_GT(end, start);  // still selected, only not shown
  EXPECT_EQ(PixelsOf(log, client, highlight), 0);
}

// Esc that reaches the window itself, not one of its controls, closes it
// too (window_test.cpp has Esc in each control).
TEST(Window, EscSentToTheWindowItselfClosesIt) {
  auto window = MakeQueryWindow({});
  const HWND handle = window->Handle();
  SendMessageW(handle, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(handle); }, 5000));
}

}  // namespace
