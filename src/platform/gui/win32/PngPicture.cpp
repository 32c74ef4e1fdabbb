/*
 * Decodes PNG bytes with WIC into premultiplied 32-bit BGRA. It shrinks or stretches them by area
 * averaging into a top-down DIB, composited over a background colour. It also encodes 24-bit BGR
 * pixels to a PNG file. Each call enters COM for its own duration through ComEntry.
 */
#include "platform/gui/win32/PngPicture.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/ComPtr_win.h"

namespace vantrel {

namespace {

// The imaging factory and a new stream of it.
bool MakeStream(ComPtr<IWICImagingFactory>& factory, ComPtr<IWICStream>& stream) {
  // The stream is made only when the factory was.
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, factory.PutVoid())) &&
         SUCCEEDED(factory->CreateStream(stream.Put()));
}

}  // namespace

bool DecodePng(const ByteSet& png, PngPixels& out) {
  // Empty data fails before COM is entered.
  if (png.empty())
    return false;
  ComEntry com;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  // The chain stops at the first failing step. A zero width or height also fails, so Average never
  // divides by zero. The premultiplied format is what Average composites over the background.
  if (!MakeStream(factory, stream) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(png.data()),
                                          static_cast<DWORD>(png.size()))) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                              decoder.Put())) ||
      FAILED(decoder->GetFrame(0, frame.Put())) ||
      FAILED(factory->CreateFormatConverter(converter.Put())) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)) ||
      FAILED(converter->GetSize(&out.width, &out.height)) || out.width == 0 || out.height == 0) {
    return false;
  }
  // Rows are packed with no padding: the stride is width * 4, and the size is computed in size_t.
  out.bgra.resize(std::size_t{out.width} * out.height * 4);
  return SUCCEEDED(converter->CopyPixels(nullptr, out.width * 4, static_cast<UINT>(out.bgra.size()),
                                         out.bgra.data()));
}

namespace {

// The source pixels a target pixel covers, by area: a shrunk picture stays
// smooth, which a nearest-pixel stretch would not.
void Average(const PngPixels& from, int width, int height, COLORREF background, std::uint8_t* to) {
  const std::uint8_t backdrop[3] = {GetBValue(background), GetGValue(background),
                                    GetRValue(background)};
  for (int y = 0; y < height; ++y) {
    // Each target pixel covers source rows [top, bottom) and columns [left, right). Shrinking 100
    // columns to 30 gives 0..3 for x = 0 and 3..6 for x = 1. Enlarging 10 to 30 gives 0..1 for x =
    // 0, since max keeps one source pixel at least.
    const UINT top = from.height * y / height;
    const UINT bottom = std::max(top + 1, from.height * (y + 1) / height);
    for (int x = 0; x < width; ++x) {
      const UINT left = from.width * x / width;
      const UINT right = std::max(left + 1, from.width * (x + 1) / width);
      std::uint64_t sum[4] = {};
      for (UINT sy = top; sy < bottom; ++sy) {
        const std::uint8_t* p = &from.bgra[(std::size_t{sy} * from.width + left) * 4];
        for (UINT sx = left; sx < right; ++sx, p += 4) {
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      // At least 1, as each span holds one pixel or more.
      const std::uint64_t count = std::uint64_t{bottom - top} * (right - left);
      const std::uint64_t alpha = sum[3] / count;
      std::uint8_t* q = to + (std::size_t(y) * width + x) * 4;
      for (int c = 0; c < 3; ++c)
        q[c] = static_cast<std::uint8_t>(sum[c] / count + backdrop[c] * (255 - alpha) / 255);
      // Every target pixel ends opaque.
      q[3] = 255;
    }
  }
}

}  // namespace

GdiObject<HBITMAP> StretchedPicture(const ByteSet& png, int width, int height,
                                    COLORREF background) {
  PngPixels pixels;
  // A size of zero or less, or data that does not decode, gives an empty bitmap.
  if (width <= 0 || height <= 0 || !DecodePng(png, pixels))
    return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  GdiObject<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap)
    return {};
  // Written straight into the DIB's memory; 32-bit rows need no padding, so Average's packed rows
  // line up with it.
  Average(pixels, width, height, background, static_cast<std::uint8_t*>(bits));
  return bitmap;
}

bool SavePng(const BgrPixels& pixels, const std::wstring& path) {
  ComEntry com;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  // Any failing step gives false.
  if (!MakeStream(factory, stream) ||
      FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put())) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Put(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(pixels.width, pixels.height))) {
    return false;
  }
  // The encoder may answer with a format of its own; these bytes are only this one.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR)
    return false;
  // WritePixels takes all rows at once, stride * height bytes, and the frame is committed before
  // the encoder.
  return SUCCEEDED(frame->WritePixels(pixels.height, pixels.stride, pixels.stride * pixels.height,
                                      const_cast<BYTE*>(pixels.bytes))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace vantrel
