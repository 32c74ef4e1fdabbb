// PNG through the platform's imaging component (WIC): a picture decoded and
// stretched to a box, its transparent parts laid over the box's background,
// a bitmap ready to draw 1:1; and rows of pixels saved as a file. The calling
// thread may or may not have entered COM.
#pragma once

#include "platform/WindowsHeaders.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/win32/GdiObject.h"
#include "text/TextTypes.h"

namespace vantrel {

// A decoded picture: premultiplied BGRA, top row first.
struct PngPixels {
  UINT width = 0, height = 0;
  std::vector<std::uint8_t> bgra;
};

// False for bytes that are no picture.
bool DecodePng(const ByteSet& png, PngPixels& out);

// Null for bytes that are no picture.
GdiObject<HBITMAP> StretchedPicture(const ByteSet& png, int width, int height, COLORREF background);

// Rows of 24-bit BGR pixels, top row first, each padded to four bytes.
struct BgrPixels {
  UINT width = 0;
  UINT height = 0;
  UINT stride = 0;
  const BYTE* bytes = nullptr;
};

// False when the file cannot be written or the encoder refuses the pixels.
bool SavePng(const BgrPixels& pixels, const std::wstring& path);

}  // namespace vantrel
