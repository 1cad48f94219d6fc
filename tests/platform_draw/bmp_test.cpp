// BMP and ICO decoding: every depth, both row orders, short palettes, the
// three header kinds, and inputs that must be refused.
#include "platform/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "case_name.h"
#include "platform/platform.h"

namespace {

using Bytes = std::vector<unsigned char>;
using plat::Color;
using plat::Rgb;

struct SurfaceDeleter {
  void operator()(plat::Surface* s) const { plat::DestroySurface(s); }
};
using SurfacePtr = std::unique_ptr<plat::Surface, SurfaceDeleter>;

void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 255);
  b.push_back((v >> 8) & 255);
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 255;
}

// A picture to encode: for palette depths the values are indices, for 24 and
// 32 bits colour values.
struct Picture {
  int bits = 8;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // row-major, top row first
  std::vector<Color> palette;
  bool topDown = false;
  int headerSize = 40;  // 12 (core), 40, 108, 124
};

// Rows of `p` in file order with padding to 4 bytes.
Bytes EncodeRows(const Picture& p, int bits, const std::vector<std::uint32_t>& values) {
  const int stride = ((p.width * bits + 31) / 32) * 4;
  Bytes out;
  for (int i = 0; i < p.height; ++i) {
    const int y = p.topDown ? i : p.height - 1 - i;
    Bytes row(stride, 0);
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t v = values[y * p.width + x];
      switch (bits) {
        case 1:
          row[x / 8] |= (v & 1) << (7 - x % 8);
          break;
        case 4:
          row[x / 2] |= (v & 15) << (x % 2 ? 0 : 4);
          break;
        case 8:
          row[x] = v & 255;
          break;
        default:  // 24, 32: blue, green, red (, alpha in the top byte)
          row[x * (bits / 8) + 0] = plat::BlueOf(v);
          row[x * (bits / 8) + 1] = plat::GreenOf(v);
          row[x * (bits / 8) + 2] = plat::RedOf(v);
          if (bits == 32) row[x * 4 + 3] = v >> 24;
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// The header and palette of a device-independent bitmap.
Bytes EncodeHeader(const Picture& p, int storedHeight) {
  Bytes b;
  if (p.headerSize == 12) {
    Put32(b, 12);
    Put16(b, p.width);
    Put16(b, storedHeight);
    Put16(b, 1);
    Put16(b, p.bits);
  } else {
    Put32(b, p.headerSize);
    Put32(b, p.width);
    Put32(b, static_cast<std::uint32_t>(p.topDown ? -storedHeight : storedHeight));
    Put16(b, 1);
    Put16(b, p.bits);
    Put32(b, 0);  // BI_RGB
    Put32(b, 0);  // image size may be 0 for BI_RGB
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, static_cast<std::uint32_t>(
                 p.bits <= 8 && p.palette.size() == (1u << p.bits) ? 0 : p.palette.size()));
    Put32(b, 0);
    b.resize(p.headerSize, 0);  // later headers: masks, colour space, all zero
  }
  for (Color c : p.palette) {
    b.push_back(plat::BlueOf(c));
    b.push_back(plat::GreenOf(c));
    b.push_back(plat::RedOf(c));
    if (p.headerSize != 12) b.push_back(0);
  }
  return b;
}

Bytes EncodeBmp(const Picture& p) {
  const Bytes dib = EncodeHeader(p, p.height);
  const Bytes rows = EncodeRows(p, p.bits, p.pixels);
  Bytes b = {'B', 'M'};
  Put32(b, static_cast<std::uint32_t>(14 + dib.size() + rows.size()));
  Put32(b, 0);
  Put32(b, static_cast<std::uint32_t>(14 + dib.size()));
  b.insert(b.end(), dib.begin(), dib.end());
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

std::vector<Color> Decoded(const plat::Surface* s) {
  const Color* p = plat::SurfacePixels(s);
  return std::vector<Color>(p, p + plat::SurfaceWidth(s) * plat::SurfaceHeight(s));
}

// What each pixel should decode to.
std::vector<Color> Expected(const Picture& p) {
  std::vector<Color> out;
  for (std::uint32_t v : p.pixels) {
    if (p.bits > 8) {
      out.push_back(v & 0xFFFFFF);
    } else {
      out.push_back(v < p.palette.size() ? p.palette[v] : Rgb(0, 0, 0));
    }
  }
  return out;
}

Picture Sample(int bits, int width, int height) {
  Picture p;
  p.bits = bits;
  p.width = width;
  p.height = height;
  if (bits <= 8) {
    for (int i = 0; i < (1 << bits); ++i) p.palette.push_back(Rgb(i * 37, 255 - i, i * 11));
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = static_cast<std::uint32_t>(x * 5 + y * 3 + x * y);
      p.pixels.push_back(bits <= 8 ? v % (1u << bits) : Rgb(x * 40, y * 50, (x ^ y) * 30));
    }
  }
  return p;
}

struct DepthCase {
  const char* what;
  int bits, width, height;
  bool topDown;
  int headerSize;
};

// Widths that leave every amount of row padding, at each depth.
const DepthCase kDepthCases[] = {
    {"4-bit, odd width", 4, 5, 3, false, 40},
    {"4-bit, top-down", 4, 3, 4, true, 40},
    {"8-bit", 8, 7, 3, false, 40},
    {"8-bit, width 4 (no padding)", 8, 4, 2, false, 40},
    {"8-bit, top-down", 8, 6, 5, true, 40},
    {"8-bit, V4 header", 8, 3, 2, false, 108},
    {"8-bit, V5 header, top-down", 8, 3, 3, true, 124},
    {"8-bit, core header", 8, 5, 2, false, 12},
    {"24-bit, width 1", 24, 1, 3, false, 40},
    {"24-bit, width 2", 24, 2, 2, false, 40},
    {"24-bit, width 3", 24, 3, 2, true, 40},
    {"24-bit, width 5", 24, 5, 4, false, 40},
    {"24-bit, core header", 24, 3, 3, false, 12},
    {"32-bit", 32, 3, 2, false, 40},
    {"4-bit, core header", 4, 9, 2, false, 12},
};

class BmpDepthTest : public testing::TestWithParam<DepthCase> {};

TEST_P(BmpDepthTest, DecodesEveryPixel) {
  const DepthCase& c = GetParam();
  Picture p = Sample(c.bits, c.width, c.height);
  p.topDown = c.topDown;
  p.headerSize = c.headerSize;
  const Bytes file = EncodeBmp(p);
  SurfacePtr s(plat::DecodeBmp(file.data(), file.size()));
  ASSERT_NE(s, nullptr) << c.what;
  EXPECT_EQ(plat::SurfaceWidth(s.get()), c.width);
  EXPECT_EQ(plat::SurfaceHeight(s.get()), c.height);
  EXPECT_EQ(Decoded(s.get()), Expected(p)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, BmpDepthTest, testing::ValuesIn(kDepthCases),
                         [](const auto& testCase) { return CaseName(testCase.param.what); });

// Written out by hand rather than by the encoder above, so that a wrong idea
// shared by encoder and decoder (nibble order, row order) still shows.
TEST(Bmp, HandWrittenFourBitFile) {
  const Bytes file = {
      'B',  'M',  0,    0, 0, 0, 0, 0, 0, 0, 14 + 40 + 8, 0, 0, 0,  // file header, pixels at 62
      40,   0,    0,    0, 3, 0, 0, 0, 2, 0, 0,           0, 1, 0, 4, 0,  // 3 x 2, 4 bits
      0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0,           0, 0, 0, 0, 0,  // BI_RGB, sizes
      2,    0,    0,    0, 0, 0, 0, 0,                                    // 2 colours used
      0x30, 0x20, 0x10, 0,  // palette 0: red 0x10, green 0x20, blue 0x30
      0xFF, 0x00, 0x80, 0,  // palette 1: red 0x80, blue 0xFF
      0x01, 0x20, 0,    0,  // bottom row: 0 1 2 (2 is past the palette)
      0x10, 0x10, 0,    0,  // top row: 1 0 1
  };
  SurfacePtr s(plat::DecodeBmp(file.data(), file.size()));
  ASSERT_NE(s, nullptr);
  const Color a = Rgb(0x10, 0x20, 0x30), b = Rgb(0x80, 0x00, 0xFF);
  EXPECT_EQ(Decoded(s.get()), (std::vector<Color>{b, a, b, a, b, Rgb(0, 0, 0)}));
}

struct MonoCase {
  const char* what;
  Color palette0, palette1;
  Color want0, want1;
};

const MonoCase kMonoCases[] = {
    {"white, black", Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(0, 0, 0)},
    {"black, white", Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(255, 255, 255)},
    {"near colours", Rgb(250, 240, 245), Rgb(20, 0, 40), Rgb(255, 255, 255), Rgb(0, 0, 0)},
    {"either side of the middle", Rgb(128, 128, 127), Rgb(128, 127, 127), Rgb(255, 255, 255),
     Rgb(0, 0, 0)},
};

class BmpMonoTest : public testing::TestWithParam<MonoCase> {};

TEST_P(BmpMonoTest, MasksHoldPureBlackAndWhiteByTheirPalette) {
  const MonoCase& c = GetParam();
  Picture p = Sample(1, 11, 3);  // 11 pixels: a partly used second byte
  p.palette = {c.palette0, c.palette1};
  const Bytes file = EncodeBmp(p);
  SurfacePtr s(plat::DecodeBmp(file.data(), file.size()));
  ASSERT_NE(s, nullptr);
  std::vector<Color> want;
  for (std::uint32_t v : p.pixels) want.push_back(v ? c.want1 : c.want0);
  EXPECT_EQ(Decoded(s.get()), want) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, BmpMonoTest, testing::ValuesIn(kMonoCases),
                         [](const auto& testCase) { return CaseName(testCase.param.what); });

TEST(Bmp, ShortPaletteGivesBlackBeyondIt) {
  Picture p = Sample(8, 4, 4);  // indices up to 30-odd
  p.palette.resize(5);
  const Bytes file = EncodeBmp(p);
  SurfacePtr s(plat::DecodeBmp(file.data(), file.size()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Decoded(s.get()), Expected(p));
}

TEST(Bmp, EveryTruncationIsRefused) {
  for (int bits : {1, 4, 8, 24}) {
    const Bytes file = EncodeBmp(Sample(bits, 5, 3));
    for (std::size_t n = 0; n < file.size(); ++n) {
      // A heap block of exactly n bytes, so a read past the end is seen by
      // sanitizers.
      auto cut = std::make_unique<unsigned char[]>(n == 0 ? 1 : n);
      std::copy(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n), cut.get());
      EXPECT_EQ(plat::DecodeBmp(cut.get(), n), nullptr) << bits << " bits, " << n << " bytes";
    }
  }
  EXPECT_EQ(plat::DecodeBmp(nullptr, 100), nullptr);
}

struct MalformedCase {
  const char* what;
  std::size_t at;  // offset of a 32-bit (or 16-bit when wide16) field
  std::uint32_t value;
  bool wide16;
};

// On an 8-bit 4 x 3 file: file header 0-13, info header 14-53.
const MalformedCase kMalformedCases[] = {
    {"signature", 0, 0x4D43, true},
    {"header size 20", 14, 20, false},
    {"header size beyond the file", 14, 100000, false},
    {"header size near the 32-bit limit", 14, 0xFFFFFFF0u, false},
    {"width 0", 18, 0, false},
    {"negative width", 18, 0xFFFFFFFEu, false},
    {"height 0", 22, 0, false},
    {"most negative height", 22, 0x80000000u, false},
    {"height far beyond the data", 22, 0x7FFFFFFF, false},
    {"width far beyond the data", 18, 0x7FFFFFFF, false},
    {"two planes", 26, 2, true},
    {"16 bits per pixel", 28, 16, true},
    {"2 bits per pixel", 28, 2, true},
    {"RLE8 compression", 30, 1, false},
    {"bit fields", 30, 3, false},
    {"pixel offset past the end", 10, 5000, false},
    {"pixel offset near the 32-bit limit", 10, 0xFFFFFFFFu, false},
};

class BmpMalformedTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(BmpMalformedTest, IsRefused) {
  const MalformedCase& c = GetParam();
  Bytes file = EncodeBmp(Sample(8, 4, 3));
  ASSERT_NE(SurfacePtr(plat::DecodeBmp(file.data(), file.size())), nullptr);  // valid unchanged
  if (c.wide16) {
    file[c.at] = c.value & 255;
    file[c.at + 1] = c.value >> 8;
  } else {
    Set32(file, c.at, c.value);
  }
  EXPECT_EQ(SurfacePtr(plat::DecodeBmp(file.data(), file.size())), nullptr) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, BmpMalformedTest, testing::ValuesIn(kMalformedCases),
                         [](const auto& testCase) { return CaseName(testCase.param.what); });

TEST(Bmp, OddButValidFieldsAreAccepted) {
  const Picture p = Sample(8, 4, 3);
  const Bytes good = EncodeBmp(p);
  const struct {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  } cases[] = {
      {"colours used beyond 256 (clamped)", 46, 0xFFFFFFFFu},
      {"wrong file size", 2, 7},
      {"wrong image size", 34, 99999},
      {"pixel offset 0 (rows follow the palette)", 10, 0},
  };
  for (const auto& c : cases) {
    Bytes file = good;
    Set32(file, c.at, c.value);
    SurfacePtr s(plat::DecodeBmp(file.data(), file.size()));
    ASSERT_NE(s, nullptr) << c.what;
    EXPECT_EQ(Decoded(s.get()), Expected(p)) << c.what;
  }
}

// ------------------------------------------------------------------ icons

// An ICO file of one BMP-style image of the picture with its AND mask
// (1 = transparent).
Bytes EncodeIco(const Picture& p, const std::vector<std::uint32_t>& mask) {
  Bytes image = EncodeHeader(p, p.height * 2);
  const Bytes rows = EncodeRows(p, p.bits, p.pixels);
  Picture maskPic = p;
  const Bytes maskRows = EncodeRows(maskPic, 1, mask);
  image.insert(image.end(), rows.begin(), rows.end());
  image.insert(image.end(), maskRows.begin(), maskRows.end());
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);  // icon
  Put16(b, 1);  // one image
  b.push_back(p.width & 255);
  b.push_back(p.height & 255);
  b.push_back(p.bits <= 8 ? (1u << p.bits) & 255 : 0);
  b.push_back(0);
  Put16(b, 1);
  Put16(b, p.bits);
  Put32(b, static_cast<std::uint32_t>(image.size()));
  Put32(b, 22);
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

std::vector<std::uint32_t> RingMask(int w, int h) {
  std::vector<std::uint32_t> m;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) m.push_back(x == 0 || y == 0 || x == w - 1 || y == h - 1);
  }
  return m;
}

class IcoDepthTest : public testing::TestWithParam<int> {};

TEST_P(IcoDepthTest, DecodesColoursAndMask) {
  const Picture p = Sample(GetParam(), 32, 32);
  const std::vector<std::uint32_t> mask = RingMask(32, 32);
  const Bytes file = EncodeIco(p, mask);
  std::vector<std::uint8_t> opacity;
  SurfacePtr s(plat::DecodeIcoFirstImage(file.data(), file.size(), &opacity));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(plat::SurfaceWidth(s.get()), 32);
  ASSERT_EQ(plat::SurfaceHeight(s.get()), 32);
  ASSERT_EQ(opacity.size(), 32u * 32u);
  const std::vector<Color> colours = Expected(p);
  const std::vector<Color> got = Decoded(s.get());
  for (std::size_t i = 0; i < mask.size(); ++i) {
    ASSERT_EQ(opacity[i], mask[i] ? 0 : 255) << i;
    ASSERT_EQ(got[i], mask[i] ? 0 : colours[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, IcoDepthTest, testing::Values(1, 4, 8, 24),
                         [](const auto& testCase) {
                           return std::to_string(testCase.param) + "_bits";
                         });

TEST(Ico, ThirtyTwoBitAlphaWinsOverTheMask) {
  Picture p = Sample(32, 4, 2);
  const std::uint8_t alphas[] = {0, 255, 128, 255, 255, 0, 1, 255};
  for (std::size_t i = 0; i < 8; ++i)
    p.pixels[i] = (p.pixels[i] & 0xFFFFFF) | std::uint32_t{alphas[i]} << 24;
  const Bytes file = EncodeIco(p, std::vector<std::uint32_t>(8, 0));  // mask: all opaque
  std::vector<std::uint8_t> opacity;
  SurfacePtr s(plat::DecodeIcoFirstImage(file.data(), file.size(), &opacity));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(opacity, std::vector<std::uint8_t>(alphas, alphas + 8));
  EXPECT_EQ(plat::GetPixel(s.get(), 0, 0), 0u);
  EXPECT_EQ(plat::GetPixel(s.get(), 2, 0), p.pixels[2] & 0xFFFFFF);
}

TEST(Ico, RefusesWhatItCannotRead) {
  const Picture p = Sample(4, 32, 32);
  const Bytes good = EncodeIco(p, RingMask(32, 32));
  std::vector<std::uint8_t> opacity;
  ASSERT_NE(SurfacePtr(plat::DecodeIcoFirstImage(good.data(), good.size(), &opacity)), nullptr);

  const struct {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  } cases[] = {
      {"a cursor file", 2, 0x00010002},  // type 2, count 1 (16-bit fields at 2 and 4)
      {"no images", 2, 0x00000001},      // type 1, count 0
      {"image beyond the file", 18, 1000000},
      {"image size beyond the file", 14, 1000000},
      {"odd stored height", 22 + 8, 63},
      {"top-down image", 22 + 8, static_cast<std::uint32_t>(-64)},
  };
  for (const auto& c : cases) {
    Bytes file = good;
    Set32(file, c.at, c.value);
    EXPECT_EQ(SurfacePtr(plat::DecodeIcoFirstImage(file.data(), file.size(), &opacity)), nullptr)
        << c.what;
  }
  // Cut anywhere, including inside the mask rows, with the directory telling
  // the truth about the shorter image: refused.
  for (std::size_t n = 0; n < good.size(); n += 7) {
    Bytes file(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    if (n >= 22) Set32(file, 14, static_cast<std::uint32_t>(n - 22));
    EXPECT_EQ(SurfacePtr(plat::DecodeIcoFirstImage(file.data(), file.size(), nullptr)), nullptr)
        << n << " bytes";
  }
  // A PNG-compressed entry.
  Bytes png = good;
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::memcpy(png.data() + 22, sig, 8);
  EXPECT_EQ(SurfacePtr(plat::DecodeIcoFirstImage(png.data(), png.size(), nullptr)), nullptr);
}

}  // namespace
