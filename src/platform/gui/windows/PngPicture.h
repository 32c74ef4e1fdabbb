// A PNG decoded by the platform's imaging component (WIC) and stretched to a
// box, its transparent parts laid over the box's background: a bitmap ready
// to draw 1:1. Null for bytes that are no picture. The calling thread may or
// may not have entered COM.
#pragma once

#include "platform/codepage/WindowsHeaders.h"

#include "platform/gui/windows/GdiObject.h"
#include "text/TextTypes.h"

namespace vantrel {

GdiObject<HBITMAP> StretchedPicture(const ByteSet& png, int width, int height, COLORREF background);

}  // namespace vantrel
