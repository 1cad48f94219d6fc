// PNG export of a Surface: 8-bit RGB, no filtering, the image data in stored
// (uncompressed) deflate blocks. Scene pictures are for looking at, not for
// shipping, so size does not matter and no compression library is needed.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/surface_impl.h"

namespace plat {

namespace {

using Buffer = std::vector<unsigned char>;

const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

std::uint32_t Crc32(const unsigned char* p, std::size_t n) {
  const auto& t = CrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = t[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const Buffer& data) {
  constexpr std::uint32_t kMod = 65521;
  std::uint32_t a = 1, b = 0;
  for (unsigned char byte : data) {
    a = (a + byte) % kMod;
    b = (b + a) % kMod;
  }
  return (b << 16) | a;
}

void PutU32(Buffer& out, std::uint32_t v) {
  out.push_back(static_cast<unsigned char>(v >> 24));
  out.push_back(static_cast<unsigned char>(v >> 16));
  out.push_back(static_cast<unsigned char>(v >> 8));
  out.push_back(static_cast<unsigned char>(v));
}

void PutChunk(Buffer& out, const char type[5], const Buffer& body) {
  PutU32(out, static_cast<std::uint32_t>(body.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  PutU32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream holding `raw` in stored deflate blocks (at most 65535 bytes
// each).
Buffer StoredZlib(const Buffer& raw) {
  Buffer z;
  z.push_back(0x78);  // deflate, 32K window
  z.push_back(0x01);  // no preset dictionary, check bits make 0x7801 % 31 == 0
  std::size_t pos = 0;
  do {
    const std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
    const bool last = pos + len == raw.size();
    z.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00
    z.push_back(static_cast<unsigned char>(len));
    z.push_back(static_cast<unsigned char>(len >> 8));
    z.push_back(static_cast<unsigned char>(~len));
    z.push_back(static_cast<unsigned char>(~len >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + len));
    pos += len;
  } while (pos < raw.size());
  PutU32(z, Adler32(raw));
  return z;
}

}  // namespace

bool SavePng(const Surface* s, const char* path) {
  if (!s || !path || s->width <= 0 || s->height <= 0) return false;
  Buffer raw;
  raw.reserve(static_cast<std::size_t>(s->height) * (1 + 3 * static_cast<std::size_t>(s->width)));
  for (int y = 0; y < s->height; ++y) {
    raw.push_back(0);  // filter: none
    const Color* row = ReadPixels(s) + static_cast<std::size_t>(y) * s->width;
    for (int x = 0; x < s->width; ++x) {
      raw.push_back(static_cast<unsigned char>(RedOf(row[x])));
      raw.push_back(static_cast<unsigned char>(GreenOf(row[x])));
      raw.push_back(static_cast<unsigned char>(BlueOf(row[x])));
    }
  }

  Buffer png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Buffer ihdr;
  PutU32(ihdr, static_cast<std::uint32_t>(s->width));
  PutU32(ihdr, static_cast<std::uint32_t>(s->height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
  PutChunk(png, "IHDR", ihdr);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", {});

  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> f(std::fopen(path, "wb"));
  if (!f) return false;
  if (std::fwrite(png.data(), 1, png.size(), f.get()) != png.size()) return false;
  return std::fclose(f.release()) == 0;
}

}  // namespace plat
