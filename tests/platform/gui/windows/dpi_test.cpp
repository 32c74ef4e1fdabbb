// The window at 96, 120, 144 and 192 dpi: made at that system scale (a child
// run of this program after the scale is set in the registry, which Wine reads
// when a program starts) and moved there by WM_DPICHANGED, each control's
// place and font are the 96-dpi figures scaled, and the logo is drawn from its
// source at the new size, not stretched from the old one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "WindowTest.h"
#include "platform/gui/ControlTable.h"
#include "platform/gui/win32/PngPicture.h"

using namespace vantrel;

namespace {

const UINT kDpis[] = {96, 120, 144, 192};

int Scaled(int length, UINT dpi) {
  return static_cast<int>(std::lround(length * static_cast<double>(dpi) / 96.0));
}

RECT PlaceInClient(HWND window, HWND control) {
  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

LONG FontHeight(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfHeight;
}

LONG StockFontHeight() {
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  return font.lfHeight;
}

UINT ScreenDpi() {
  const ClientDc screen(nullptr);
  return static_cast<UINT>(GetDeviceCaps(screen.Get(), LOGPIXELSY));
}

// The reference: each target pixel the exact area-weighted mean of the source
// it covers, laid over `background`; RGB per pixel.
std::vector<COLORREF> ScaledReference(const PngPixels& from, int width, int height,
                                      COLORREF background) {
  std::vector<COLORREF> out;
  const int fromWidth = static_cast<int>(from.width), fromHeight = static_cast<int>(from.height);
  const double sx = double(fromWidth) / width, sy = double(fromHeight) / height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum[4] = {};
      for (int v = int(y * sy); v < std::min(fromHeight, int(std::ceil((y + 1) * sy))); ++v) {
        const double wy = std::min(v + 1.0, (y + 1) * sy) - std::max(double(v), y * sy);
        for (int u = int(x * sx); u < std::min(fromWidth, int(std::ceil((x + 1) * sx))); ++u) {
          const double w = wy * (std::min(u + 1.0, (x + 1) * sx) - std::max(double(u), x * sx));
          const std::uint8_t* p = &from.bgra[(std::size_t(v) * fromWidth + u) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
        }
      }
      const double area = sx * sy, alpha = sum[3] / area / 255.0;
      auto channel = [&](int c, int back) {
        return static_cast<BYTE>(std::lround(sum[c] / area + back * (1.0 - alpha)));
      };
      out.push_back(RGB(channel(2, GetRValue(background)), channel(1, GetGValue(background)),
                        channel(0, GetBValue(background))));
    }
  }
  return out;
}

// The client area of `control` as drawn, RGB per pixel.
std::vector<COLORREF> Drawn(HWND control) {
  const RECT client = ClientRect(control);
  std::vector<COLORREF> out;
  const ClientDc dc(control);
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) out.push_back(GetPixel(dc.Get(), x, y) & 0xFFFFFF);
  }
  return out;
}

// The mean difference of two pictures of one size, per channel.
double MeanDifference(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    sum += std::abs(GetRValue(a[i]) - GetRValue(b[i])) +
           std::abs(GetGValue(a[i]) - GetGValue(b[i])) +
           std::abs(GetBValue(a[i]) - GetBValue(b[i]));
  }
  return a.empty() ? 0 : sum / (3.0 * a.size());
}

// A picture of width x height stretched to another size by nearest pixels:
// what a window that only stretched its old picture would show.
std::vector<COLORREF> NearestStretched(const std::vector<COLORREF>& from, int width, int height,
                                       int toWidth, int toHeight) {
  std::vector<COLORREF> out;
  for (int y = 0; y < toHeight; ++y) {
    for (int x = 0; x < toWidth; ++x)
      out.push_back(from[std::size_t(y * height / toHeight) * width + x * width / toWidth]);
  }
  return out;
}

// Every figure of the table at `dpi`, within a pixel, and the logo drawn for
// that size; `before96` is the logo as drawn at 96 dpi, when known.
void ExpectLaidOutFor(Win32MainWindow& window, UINT dpi, const std::vector<COLORREF>* before96) {
  SCOPED_TRACE(testing::Message() << dpi << " dpi");
  EXPECT_EQ(window.Dpi(), dpi);
  UpdateWindow(window.Handle());
  const RECT client = ClientRect(window.Handle());
  EXPECT_NEAR(client.right, Scaled(kClientWidth, dpi), 1);
  EXPECT_NEAR(client.bottom, Scaled(kClientHeight, dpi), 1);
  const UINT screenDpi = ScreenDpi();
  for (const ControlLayout& layout : WindowControlTable()) {
    SCOPED_TRACE(layout.name);
    const HWND control = window.Control(layout.id);
    const RECT place = PlaceInClient(window.Handle(), control);
    EXPECT_NEAR(place.left, Scaled(layout.left, dpi), 1);
    EXPECT_NEAR(place.top, Scaled(layout.top, dpi), 1);
    EXPECT_NEAR(place.right - place.left, Scaled(layout.width, dpi), 1);
    EXPECT_NEAR(place.bottom - place.top, Scaled(layout.height, dpi), 1);
    // The stock font is made for the screen's dpi.
    const double wanted = layout.fontPixels > 0
                              ? -layout.fontPixels * static_cast<double>(dpi) / 96.0
                              : StockFontHeight() * static_cast<double>(dpi) / screenDpi;
    EXPECT_NEAR(FontHeight(control), wanted, 1.0);
  }

  const HWND picture = window.Control(kLogoPicture);
  const RECT box = ClientRect(picture);
  PngPixels logo;
  ASSERT_TRUE(DecodePng(LogoBytes(), logo));
  const std::vector<COLORREF> reference =
      ScaledReference(logo, box.right, box.bottom, GetSysColor(COLOR_BTNFACE));
  const double drawn = MeanDifference(Drawn(picture), reference);
  // The window's box average against the exact one: 1.5 to 1.8 at these sizes.
  EXPECT_LT(drawn, 3.0);
  if (before96 != nullptr && dpi != 96) {
    // The check tells a crisp picture from a stretched one.
    const int side = static_cast<int>(std::sqrt(double(before96->size())));
    const double stretched =
        MeanDifference(NearestStretched(*before96, side, side, box.right, box.bottom), reference);
    EXPECT_GT(stretched, 2 * drawn) << "drawn " << drawn;
  }
}

std::wstring ThisProgram() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

// Sets the system scale of programs started from now on; the old one back
// when it goes.
class SystemDpi {
 public:
  explicit SystemDpi(DWORD dpi) {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                    KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    DWORD size = sizeof old_;
    had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_),
                            &size) == ERROR_SUCCESS;
    RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                   sizeof dpi);
  }
  SystemDpi(const SystemDpi&) = delete;
  SystemDpi& operator=(const SystemDpi&) = delete;
  ~SystemDpi() {
    if (had_)
      RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_),
                     sizeof old_);
    else
      RegDeleteValueW(key_, L"LogPixels");
    RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false;
};

TEST(WindowDpi, AtEachSystemScaleTheTableIsScaled) {
  for (const UINT dpi : kDpis) {
    SCOPED_TRACE(testing::Message() << dpi << " dpi");
    const SystemDpi scale(dpi);
    std::wstring commandLine = L"\"" + ThisProgram() +
                               L"\" --gtest_also_run_disabled_tests "
                               L"--gtest_filter=WindowDpi.DISABLED_MadeAtTheSystemScale";
    SetEnvironmentVariableW(L"VANTREL_TEST_DPI", std::to_wstring(dpi).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &started));
    SetEnvironmentVariableW(L"VANTREL_TEST_DPI", nullptr);
    const KernelHandle process(started.hProcess);
    const KernelHandle thread(started.hThread);
    ASSERT_EQ(WaitForSingleObject(process.Get(), 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process.Get(), &code);
    EXPECT_EQ(code, 0u) << "the child's failures are in its output above";
  }
}

// Run by the test above, with the system at VANTREL_TEST_DPI.
TEST(WindowDpi, DISABLED_MadeAtTheSystemScale) {
  const char* wanted = std::getenv("VANTREL_TEST_DPI");
  ASSERT_NE(wanted, nullptr);
  const auto dpi = static_cast<UINT>(std::atoi(wanted));
  ASSERT_EQ(ScreenDpi(), dpi) << "the system scale did not take";
  auto window = MakeQueryWindow({});
  ExpectLaidOutFor(*window, dpi, nullptr);
  // Centred by the scaled outer size.
  RECT outer;
  GetWindowRect(window->Handle(), &outer);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - MulDiv(756, int(dpi), 96)) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - MulDiv(447, int(dpi), 96)) / 2);
}

TEST(WindowDpi, MovedToAnotherScaleItTakesTheSuggestedRectangleAndScales) {
  auto window = MakeQueryWindow({});
  ASSERT_EQ(window->Dpi(), 96u) << "the test prefix runs at 96 dpi";
  UpdateWindow(window->Handle());
  const std::vector<COLORREF> at96 = Drawn(window->Control(kLogoPicture));
  for (const UINT dpi : {120u, 144u, 192u, 96u}) {
    RECT outer;
    GetWindowRect(window->Handle(), &outer);
    const RECT client = ClientRect(window->Handle());
    // As the system suggests it: the same frame around the scaled client area.
    RECT suggested{outer.left + 7, outer.top + 5, 0, 0};
    suggested.right =
        suggested.left + (outer.right - outer.left) - client.right + Scaled(kClientWidth, dpi);
    suggested.bottom =
        suggested.top + (outer.bottom - outer.top) - client.bottom + Scaled(kClientHeight, dpi);
    SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT now;
    GetWindowRect(window->Handle(), &now);
    EXPECT_EQ(now.left, suggested.left);
    EXPECT_EQ(now.top, suggested.top);
    EXPECT_EQ(now.right, suggested.right);
    EXPECT_EQ(now.bottom, suggested.bottom);
    ExpectLaidOutFor(*window, dpi, &at96);
  }
  // Back at 96 dpi, every control is where it started, to the pixel.
  for (const ControlLayout& layout : WindowControlTable()) {
    const RECT place = PlaceInClient(window->Handle(), window->Control(layout.id));
    EXPECT_EQ(place.left, layout.left) << layout.name;
    EXPECT_EQ(place.top, layout.top) << layout.name;
    EXPECT_EQ(place.right, layout.left + layout.width) << layout.name;
    EXPECT_EQ(place.bottom, layout.top + layout.height) << layout.name;
  }
  EXPECT_EQ(FontHeight(window->Control(kQueryButton)), StockFontHeight());
}

}  // namespace
