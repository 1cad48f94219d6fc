#include "bmp_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace restest {
namespace {

std::uint32_t U32(const std::vector<std::uint8_t>& d, std::size_t o) {
  return d[o] | (d[o + 1] << 8) | (d[o + 2] << 16) | (static_cast<std::uint32_t>(d[o + 3]) << 24);
}
std::uint16_t U16(const std::vector<std::uint8_t>& d, std::size_t o) {
  return static_cast<std::uint16_t>(d[o] | (d[o + 1] << 8));
}

// Pixels of a BITMAPINFOHEADER image starting at `info`, with its colour data
// at `bits_at`. Height is taken from the caller (icons store twice the height).
bool DecodeDib(const std::vector<std::uint8_t>& d, std::size_t info, std::size_t bits_at,
               int height, BmpFile* out) {
  if (info + 40 > d.size()) return false;
  const std::uint32_t header = U32(d, info);
  out->width = static_cast<std::int32_t>(U32(d, info + 4));
  out->bits = U16(d, info + 14);
  if (U32(d, info + 16) != 0 || out->width <= 0 || height == 0) return false;
  const bool top_down = height < 0;
  out->height = top_down ? -height : height;
  std::uint32_t colours = U32(d, info + 32);
  if (out->bits <= 8 && colours == 0) colours = 1u << out->bits;
  if (out->bits > 8) colours = 0;
  const std::size_t pal = info + header;
  if (pal + colours * 4 > d.size()) return false;
  for (std::uint32_t i = 0; i < colours; ++i) {
    out->palette.push_back({d[pal + 4 * i + 2], d[pal + 4 * i + 1], d[pal + 4 * i]});
  }
  const std::size_t stride = ((static_cast<std::size_t>(out->width) * out->bits + 31) / 32) * 4;
  if (bits_at + stride * out->height > d.size()) return false;
  out->pixels.resize(static_cast<std::size_t>(out->width) * out->height);
  for (int row = 0; row < out->height; ++row) {
    const int y = top_down ? row : out->height - 1 - row;
    const std::size_t base = bits_at + stride * row;
    for (int x = 0; x < out->width; ++x) {
      Rgb c;
      if (out->bits == 24) {
        c = {d[base + 3 * x + 2], d[base + 3 * x + 1], d[base + 3 * x]};
      } else {
        unsigned idx = 0;
        if (out->bits == 8) {
          idx = d[base + x];
        } else if (out->bits == 4) {
          idx = (d[base + x / 2] >> ((x % 2) ? 0 : 4)) & 15;
        } else if (out->bits == 1) {
          idx = (d[base + x / 8] >> (7 - x % 8)) & 1;
        } else {
          return false;
        }
        if (idx >= out->palette.size()) return false;
        c = out->palette[idx];
      }
      out->pixels[static_cast<std::size_t>(y) * out->width + x] = c;
    }
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::optional<BmpFile> ReadBmp(const std::string& path) {
  auto data = ReadFile(path);
  if (!data || data->size() < 54 || (*data)[0] != 'B' || (*data)[1] != 'M') return std::nullopt;
  const auto& d = *data;
  if (U32(d, 2) != d.size() || U32(d, 14) != 40) return std::nullopt;
  BmpFile out;
  if (!DecodeDib(d, 14, U32(d, 10), static_cast<std::int32_t>(U32(d, 22)), &out)) {
    return std::nullopt;
  }
  return out;
}

std::optional<IcoFile> ReadIco(const std::string& path) {
  auto data = ReadFile(path);
  if (!data || data->size() < 22) return std::nullopt;
  const auto& d = *data;
  if (U16(d, 0) != 0 || U16(d, 2) != 1) return std::nullopt;
  IcoFile out;
  out.images = U16(d, 4);
  out.width = d[6] ? d[6] : 256;
  out.height = d[7] ? d[7] : 256;
  out.colours = d[8];
  const std::uint32_t size = U32(d, 14);
  const std::uint32_t at = U32(d, 18);
  if (at + size > d.size() || size < 40) return std::nullopt;
  BmpFile img;
  const std::int32_t h2 = static_cast<std::int32_t>(U32(d, at + 8));
  const std::uint32_t header = U32(d, at);
  const int bits = U16(d, at + 14);
  std::uint32_t colours = U32(d, at + 32);
  if (bits <= 8 && colours == 0) colours = 1u << bits;
  const std::size_t xor_at = at + header + colours * 4;
  if (!DecodeDib(d, at, xor_at, h2 / 2, &img)) return std::nullopt;
  out.bits = img.bits;
  const std::size_t xor_stride = ((static_cast<std::size_t>(img.width) * bits + 31) / 32) * 4;
  const std::size_t and_stride = ((static_cast<std::size_t>(img.width) + 31) / 32) * 4;
  const std::size_t and_at = xor_at + xor_stride * img.height;
  out.has_and_mask = (h2 == 2 * img.height) && and_at + and_stride * img.height <= at + size;
  if (out.has_and_mask) {
    for (int row = 0; row < img.height; ++row) {
      for (int x = 0; x < img.width; ++x) {
        if (!((d[and_at + and_stride * row + x / 8] >> (7 - x % 8)) & 1)) ++out.opaque_pixels;
      }
    }
  }
  return out;
}

std::optional<std::vector<IcoImage>> ReadIcoImages(const std::string& path) {
  auto data = ReadFile(path);
  if (!data || data->size() < 6) return std::nullopt;
  const auto& d = *data;
  if (U16(d, 0) != 0 || U16(d, 2) != 1) return std::nullopt;
  const int count = U16(d, 4);
  if (d.size() < 6 + 16 * static_cast<std::size_t>(count)) return std::nullopt;
  std::vector<IcoImage> out;
  for (int i = 0; i < count; ++i) {
    const std::size_t e = 6 + 16 * static_cast<std::size_t>(i);
    const int entryW = d[e] ? d[e] : 256;
    const int entryH = d[e + 1] ? d[e + 1] : 256;
    const std::uint32_t size = U32(d, e + 8);
    const std::uint32_t at = U32(d, e + 12);
    if (at > d.size() || size > d.size() - at || size < 24) return std::nullopt;
    IcoImage img;
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::equal(kPng, kPng + 8, d.begin() + at)) {
      // IHDR: width and height big-endian, then bit depth and colour type.
      auto be = [&](std::size_t o) {
        return (static_cast<std::uint32_t>(d[o]) << 24) | (d[o + 1] << 16) | (d[o + 2] << 8) |
               d[o + 3];
      };
      img.png = true;
      img.width = static_cast<int>(be(at + 16));
      img.height = static_cast<int>(be(at + 20));
      img.bits = d[at + 24] == 8 && d[at + 25] == 6 ? 32 : 0;
    } else {
      if (size < 40) return std::nullopt;
      img.width = static_cast<std::int32_t>(U32(d, at + 4));
      img.height = static_cast<std::int32_t>(U32(d, at + 8)) / 2;
      img.bits = U16(d, at + 14);
      if (img.bits == 32) {
        const std::size_t pixels = at + U32(d, at);
        const std::size_t n = static_cast<std::size_t>(img.width) * img.height;
        if (pixels + 4 * n > at + size) return std::nullopt;
        for (std::size_t p = 0; p < n; ++p) {
          const std::uint8_t a = d[pixels + 4 * p + 3];
          if (a == 255) ++img.opaque;
          if (a > 0 && a < 255) ++img.partlyOpaque;
        }
      }
    }
    img.entryAgrees = img.width == entryW && img.height == entryH;
    out.push_back(img);
  }
  return out;
}

}  // namespace restest
