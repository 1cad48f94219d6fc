// BMP and ICO decoding into Surfaces. Every read is checked against the end
// of the input: these bytes come from files a person may replace.
#include "platform/bmp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/surface_impl.h"

namespace plat {

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
// Beyond this a header is not one Windows writes (the largest, BITMAPV5HEADER,
// has 124 bytes); rejecting it keeps a corrupt size from being trusted.
constexpr std::uint32_t kMaxHeaderSize = 4096;

class Bytes {
 public:
  Bytes(const unsigned char* data, std::size_t size) : data_(data), size_(data ? size : 0) {}
  std::size_t size() const { return size_; }
  // True when [off, off + len) lies inside the input.
  bool Has(std::uint64_t off, std::uint64_t len) const {
    return off <= size_ && len <= size_ - off;
  }
  bool U8(std::uint64_t off, std::uint32_t& v) const {
    if (!Has(off, 1)) return false;
    v = data_[off];
    return true;
  }
  bool U16(std::uint64_t off, std::uint32_t& v) const {
    if (!Has(off, 2)) return false;
    v = data_[off] | (data_[off + 1] << 8);
    return true;
  }
  bool U32(std::uint64_t off, std::uint32_t& v) const {
    if (!Has(off, 4)) return false;
    v = static_cast<std::uint32_t>(data_[off]) | (static_cast<std::uint32_t>(data_[off + 1]) << 8) |
        (static_cast<std::uint32_t>(data_[off + 2]) << 16) |
        (static_cast<std::uint32_t>(data_[off + 3]) << 24);
    return true;
  }
  // Only after Has() said the range is inside.
  const unsigned char* At(std::uint64_t off) const { return data_ + off; }

 private:
  const unsigned char* data_;
  std::size_t size_;
};

// What a bitmap header (and its palette) says about the pixel rows.
struct Dib {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows, positive
  bool topDown = false;
  std::uint32_t bits = 0;
  std::vector<Color> palette;
  std::uint64_t paletteEnd = 0;  // offset just past the palette
  std::int64_t Stride() const { return ((width * bits + 31) / 32) * 4; }
};

bool SupportedDepth(std::uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// Parses a BITMAPCOREHEADER or BITMAPINFOHEADER-or-later at `off`, and the
// palette that follows it.
bool ParseHeader(const Bytes& b, std::uint64_t off, Dib& d) {
  std::uint32_t headerSize = 0;
  if (!b.U32(off, headerSize) || !b.Has(off, headerSize)) return false;
  std::uint32_t planes = 0, bits = 0, colorsUsed = 0;
  std::int64_t width = 0, height = 0;
  bool core = false;
  if (headerSize == kCoreHeaderSize) {
    core = true;
    std::uint32_t w = 0, h = 0;
    if (!b.U16(off + 4, w) || !b.U16(off + 6, h) || !b.U16(off + 8, planes) ||
        !b.U16(off + 10, bits)) {
      return false;
    }
    width = w;
    height = h;
  } else if (headerSize >= kInfoHeaderSize && headerSize <= kMaxHeaderSize) {
    std::uint32_t w = 0, h = 0, compression = 0;
    if (!b.U32(off + 4, w) || !b.U32(off + 8, h) || !b.U16(off + 12, planes) ||
        !b.U16(off + 14, bits) || !b.U32(off + 16, compression) || !b.U32(off + 32, colorsUsed)) {
      return false;
    }
    if (compression != kBiRgb) return false;
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
  } else {
    return false;
  }
  if (planes != 1 || !SupportedDepth(bits) || width <= 0 || height == 0) return false;
  d.width = width;
  d.topDown = height < 0;
  d.height = height < 0 ? -height : height;
  d.bits = bits;

  const std::uint64_t paletteOff = off + headerSize;
  std::uint64_t colors = 0;
  if (bits <= 8) {
    const std::uint64_t full = std::uint64_t{1} << bits;
    colors = (colorsUsed == 0 || colorsUsed > full) ? full : colorsUsed;
  }
  const std::uint64_t entry = core ? 3 : 4;
  if (!b.Has(paletteOff, colors * entry)) return false;
  d.palette.resize(colors);
  for (std::uint64_t i = 0; i < colors; ++i) {
    const unsigned char* p = b.At(paletteOff + i * entry);  // blue, green, red
    d.palette[i] = Rgb(p[2], p[1], p[0]);
  }
  d.paletteEnd = paletteOff + colors * entry;
  return true;
}

// A monochrome bitmap holds black or white only; each palette colour goes to
// the nearer of the two (nearer white when r + g + b > 382.5).
void MakeMonochrome(Dib& d) {
  for (Color& c : d.palette) {
    c = RedOf(c) + GreenOf(c) + BlueOf(c) > 382 ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
  }
}

// Row y of the image (0 = top) starts at this offset.
std::uint64_t RowOffset(const Dib& d, std::uint64_t pixels, std::int64_t y) {
  const std::int64_t stored = d.topDown ? y : d.height - 1 - y;
  return pixels + static_cast<std::uint64_t>(stored * d.Stride());
}

// Decodes the colour rows at `pixels` (which must all be present) into s.
// For 32-bit images, alpha (if not null) receives the fourth byte.
void DecodeRows(const Bytes& b, std::uint64_t pixels, const Dib& d, Color* to,
                std::vector<std::uint8_t>* alpha) {
  for (std::int64_t y = 0; y < d.height; ++y) {
    const unsigned char* row = b.At(RowOffset(d, pixels, y));
    Color* out = to + y * d.width;
    for (std::int64_t x = 0; x < d.width; ++x) {
      std::uint32_t index = 0;
      switch (d.bits) {
        case 1:
          index = (row[x >> 3] >> (7 - (x & 7))) & 1;
          break;
        case 4:
          index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
          break;
        case 8:
          index = row[x];
          break;
        case 24: {
          const unsigned char* p = row + x * 3;
          out[x] = Rgb(p[2], p[1], p[0]);
          continue;
        }
        default: {  // 32
          const unsigned char* p = row + x * 4;
          out[x] = Rgb(p[2], p[1], p[0]);
          if (alpha) (*alpha)[static_cast<std::size_t>(y * d.width + x)] = p[3];
          continue;
        }
      }
      out[x] = index < d.palette.size() ? d.palette[index] : Rgb(0, 0, 0);
    }
  }
}

bool RowsPresent(const Bytes& b, std::uint64_t off, const Dib& d) {
  const auto stride = static_cast<std::uint64_t>(d.Stride());
  const auto rows = static_cast<std::uint64_t>(d.height);
  // Divide first: stride times rows can exceed 64 bits for absurd headers.
  if (off > b.size() || rows > (b.size() - off) / stride) return false;
  return b.Has(off, stride * rows);
}

// Parses a whole BMP file: its header and palette into d, and the offset of
// its rows, which are all present. The size must suit a Surface.
bool ParseBmp(const Bytes& b, Dib& d, std::uint64_t& pixels) {
  std::uint32_t magic = 0, pixelOffset = 0;
  if (!b.U16(0, magic) || magic != 0x4D42 /* "BM" */ || !b.U32(10, pixelOffset)) return false;
  if (!ParseHeader(b, 14, d)) return false;
  if (d.bits == 1) MakeMonochrome(d);
  // Some writers leave the offset 0; the rows then follow the palette.
  pixels = pixelOffset != 0 ? pixelOffset : d.paletteEnd;
  if (!RowsPresent(b, pixels, d)) return false;
  return d.width <= kMaxSurfacePixels && d.height <= kMaxSurfacePixels / d.width;
}

}  // namespace

bool CheckBmp(const unsigned char* data, std::size_t size, int* width, int* height) {
  Dib d;
  std::uint64_t pixels = 0;
  if (!ParseBmp(Bytes(data, size), d, pixels)) return false;
  *width = static_cast<int>(d.width);
  *height = static_cast<int>(d.height);
  return true;
}

void DecodeBmpInto(const unsigned char* data, std::size_t size, Color* out) {
  const Bytes b(data, size);
  Dib d;
  std::uint64_t pixels = 0;
  if (ParseBmp(b, d, pixels)) DecodeRows(b, pixels, d, out, nullptr);
}

Surface* DecodeBmp(const unsigned char* data, std::size_t size) {
  const Bytes b(data, size);
  Dib d;
  std::uint64_t pixels = 0;
  if (!ParseBmp(b, d, pixels)) return nullptr;
  Surface* s = CreateSurface(static_cast<int>(d.width), static_cast<int>(d.height));
  if (!s) return nullptr;
  DecodeRows(b, pixels, d, s->pixels.data(), nullptr);
  return s;
}

Surface* DecodeIcoFirstImage(const unsigned char* data, std::size_t size,
                             std::vector<std::uint8_t>* opacity) {
  const Bytes file(data, size);
  std::uint32_t reserved = 0, type = 0, count = 0, imageSize = 0, imageOffset = 0;
  if (!file.U16(0, reserved) || !file.U16(2, type) || !file.U16(4, count) || reserved != 0 ||
      type != 1 || count == 0 || !file.U32(6 + 8, imageSize) || !file.U32(6 + 12, imageOffset) ||
      !file.Has(imageOffset, imageSize)) {
    return nullptr;
  }
  // The image is read within its own extent only.
  const Bytes b(file.At(imageOffset), imageSize);
  static constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.Has(0, 8) && std::memcmp(b.At(0), kPngSignature, 8) == 0) return nullptr;

  Dib d;
  if (!ParseHeader(b, 0, d) || d.topDown || d.height % 2 != 0) return nullptr;
  d.height /= 2;  // the header counts the colour rows and the mask rows
  const std::uint64_t colorRows = d.paletteEnd;
  if (!RowsPresent(b, colorRows, d)) return nullptr;
  // Known to lie within the image now, so no overflow.
  const std::uint64_t maskRows =
      colorRows + static_cast<std::uint64_t>(d.Stride()) * static_cast<std::uint64_t>(d.height);
  Dib mask;
  mask.width = d.width;
  mask.height = d.height;
  mask.bits = 1;
  // 32-bit icons may leave the mask out and rely on their alpha alone.
  const bool haveMask = RowsPresent(b, maskRows, mask);
  if (!haveMask && d.bits != 32) return nullptr;

  Surface* s = CreateSurface(static_cast<int>(d.width), static_cast<int>(d.height));
  if (!s) return nullptr;
  const std::size_t n = s->pixels.size();
  std::vector<std::uint8_t> alpha(n, 0);
  DecodeRows(b, colorRows, d, s->pixels.data(), &alpha);
  bool anyAlpha = false;
  if (d.bits == 32) {
    for (std::uint8_t a : alpha) anyAlpha = anyAlpha || a != 0;
  }
  if (!anyAlpha) {
    if (haveMask) {
      for (std::int64_t y = 0; y < d.height; ++y) {
        const unsigned char* row = b.At(RowOffset(mask, maskRows, y));
        for (std::int64_t x = 0; x < d.width; ++x) {
          const bool transparent = (row[x >> 3] >> (7 - (x & 7))) & 1;
          alpha[static_cast<std::size_t>(y * d.width + x)] = transparent ? 0 : 255;
        }
      }
    } else {
      std::fill(alpha.begin(), alpha.end(), std::uint8_t{255});
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (alpha[i] == 0) s->pixels[i] = 0;
  }
  if (opacity) *opacity = std::move(alpha);
  return s;
}

}  // namespace plat
