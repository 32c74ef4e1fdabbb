// A PNG decoded by the platform's imaging component (WIC) and stretched to a
// box, its transparent parts laid over the box's background: a bitmap ready
// to draw 1:1. Null for bytes that are no picture. The calling thread may or
// may not have entered COM.
#pragma once

#include "platform/WindowsHeaders.h"

#include <cstdint>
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

GdiObject<HBITMAP> StretchedPicture(const ByteSet& png, int width, int height, COLORREF background);

}  // namespace vantrel
