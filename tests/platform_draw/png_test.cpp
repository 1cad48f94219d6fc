// PNG export, read back by an independent reader: chunk CRCs, the zlib
// stream's blocks and Adler-32, and every pixel; and once more by Python's
// zlib when Python is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/test_os.h"

namespace {

using Bytes = std::vector<unsigned char>;
using plat::Color;
using plat::Rgb;

struct SurfaceDeleter {
  void operator()(plat::Surface* s) const { plat::DestroySurface(s); }
};
using SurfacePtr = std::unique_ptr<plat::Surface, SurfaceDeleter>;

std::uint32_t BitwiseCrc32(const unsigned char* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

std::uint32_t Be32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct Png {
  std::uint32_t width = 0, height = 0;
  Bytes ihdr;
  Bytes raw;  // inflated image data
  std::vector<std::string> chunkTypes;
};

// Reads the file, failing the test on any structural fault.
void ReadPng(const Bytes& file, Png& png) {
  static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GE(file.size(), 8u);
  ASSERT_TRUE(std::equal(kSig, kSig + 8, file.begin()));
  Bytes idat;
  std::size_t at = 8;
  while (at < file.size()) {
    ASSERT_LE(at + 12, file.size());
    const std::uint32_t len = Be32(file, at);
    ASSERT_LE(at + 12 + len, file.size());
    const std::string type(file.data() + at + 4, file.data() + at + 8);
    EXPECT_EQ(Be32(file, at + 8 + len), BitwiseCrc32(file.data() + at + 4, len + 4))
        << "CRC of " << type;
    const Bytes body(file.data() + at + 8, file.data() + at + 8 + len);
    if (type == "IHDR") png.ihdr = body;
    if (type == "IDAT") idat.insert(idat.end(), body.begin(), body.end());
    png.chunkTypes.push_back(type);
    at += 12 + len;
  }
  ASSERT_EQ(png.ihdr.size(), 13u);
  png.width = Be32(png.ihdr, 0);
  png.height = Be32(png.ihdr, 4);

  // zlib: header, stored deflate blocks, Adler-32 of the inflated bytes.
  ASSERT_GE(idat.size(), 2u + 4u);
  EXPECT_EQ(idat[0] & 0x0F, 8) << "deflate";
  EXPECT_EQ((idat[0] * 256 + idat[1]) % 31, 0) << "header check bits";
  EXPECT_EQ(idat[1] & 0x20, 0) << "no dictionary";
  std::size_t p = 2;
  bool final = false;
  while (!final) {
    ASSERT_LE(p + 5, idat.size());
    final = idat[p] & 1;
    ASSERT_EQ((idat[p] >> 1) & 3, 0) << "stored block";
    const unsigned len = idat[p + 1] | (idat[p + 2] << 8);
    const unsigned nlen = idat[p + 3] | (idat[p + 4] << 8);
    ASSERT_EQ(len ^ 0xFFFFu, nlen);
    p += 5;
    ASSERT_LE(p + len, idat.size());
    png.raw.insert(png.raw.end(), idat.data() + p, idat.data() + p + len);
    p += len;
  }
  ASSERT_EQ(p + 4, idat.size());
  std::uint64_t a = 1, b = 0;
  for (unsigned char c : png.raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(Be32(idat, p), static_cast<std::uint32_t>((b << 16) | a)) << "Adler-32";
}

Color Pattern(int x, int y) { return Rgb(x * 3, y * 5, (x * y) & 255); }

// In a new folder of its own: other build trees run these tests at the same
// moment, and a file of the same name in the shared temporary folder would
// be written over while it is read back.
std::string TempPath(const std::string& name) {
  const std::string dir = testos::MakeTempDir("png_test_");
  return dir.empty() ? std::string() : (std::filesystem::path(dir) / name).string();
}
void RemoveTemp(const std::string& path) {
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

class PngTest : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PngTest, WritesAReadableRgbImage) {
  const auto [w, h] = GetParam();
  SurfacePtr s(plat::CreateSurface(w, h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) plat::SetPixel(s.get(), x, y, Pattern(x, y));
  }
  const std::string path =
      TempPath("png_test_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
  ASSERT_TRUE(plat::SavePng(s.get(), path.c_str()));
  Png png;
  ReadPng(ReadFile(path), png);
  if (HasFatalFailure()) return;
  EXPECT_EQ(png.chunkTypes.front(), "IHDR");
  EXPECT_EQ(png.chunkTypes.back(), "IEND");
  EXPECT_EQ(png.width, static_cast<std::uint32_t>(w));
  EXPECT_EQ(png.height, static_cast<std::uint32_t>(h));
  EXPECT_EQ(Bytes(png.ihdr.begin() + 8, png.ihdr.end()), (Bytes{8, 2, 0, 0, 0}));
  ASSERT_EQ(png.raw.size(), static_cast<std::size_t>(h) * (1 + 3 * w));
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = png.raw.data() + y * (1 + 3 * w);
    ASSERT_EQ(row[0], 0) << "filter of row " << y;
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(Rgb(row[1 + 3 * x], row[2 + 3 * x], row[3 + 3 * x]), Pattern(x, y))
          << x << "," << y;
    }
  }
  RemoveTemp(path);
}

// 1 x 1; small; more than one stored block (over 65535 bytes of rows); a row
// longer than one block.
INSTANTIATE_TEST_SUITE_P(Sizes, PngTest,
                         testing::Values(std::pair{1, 1}, std::pair{3, 2}, std::pair{200, 120},
                                         std::pair{30000, 2}),
                         [](const auto& testCase) {
                           return std::to_string(testCase.param.first) + "x" +
                                  std::to_string(testCase.param.second);
                         });

TEST(Png, PythonZlibReadsIt) {
#ifdef _WIN32
  GTEST_SKIP() << "runs the build machine's python3, which a Windows program cannot start";
#endif
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  SurfacePtr s(plat::CreateSurface(300, 250));  // two blocks
  for (int y = 0; y < 250; ++y) {
    for (int x = 0; x < 300; ++x) plat::SetPixel(s.get(), x, y, Pattern(x, y));
  }
  const std::string path = TempPath("png_test_python.png");
  ASSERT_TRUE(plat::SavePng(s.get(), path.c_str()));
  // Python inflates IDAT (checking zlib's own Adler-32) and prints a sum of
  // every pixel byte weighted by position.
  const std::string cmd =
      "/usr/bin/python3 -c \"import sys,zlib,struct\n"
      "d=open(sys.argv[1],'rb').read()[8:]\n"
      "z=b''\n"
      "while d:\n"
      "  n,t=struct.unpack('>I4s',d[:8])\n"
      "  z+=d[8:8+n] if t==b'IDAT' else b''\n"
      "  d=d[12+n:]\n"
      "r=zlib.decompress(z)\n"
      "print(len(r), sum((i%7+1)*b for i,b in enumerate(r)))\" " +
      path;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  ASSERT_NE(pipe, nullptr);
  char buf[128] = {};
  ASSERT_NE(std::fgets(buf, sizeof buf, pipe.get()), nullptr);
  std::uint64_t sum = 0, i = 0;
  for (int y = 0; y < 250; ++y) {
    const Color* row = plat::SurfacePixels(s.get()) + y * 300;
    ++i;  // the filter byte, 0
    for (int x = 0; x < 300; ++x) {
      for (int v : {plat::RedOf(row[x]), plat::GreenOf(row[x]), plat::BlueOf(row[x])}) {
        sum += (i % 7 + 1) * static_cast<std::uint64_t>(v);
        ++i;
      }
    }
  }
  EXPECT_EQ(std::string(buf), std::to_string(i) + " " + std::to_string(sum) + "\n");
  RemoveTemp(path);
}

TEST(Png, FailsWithoutASurfaceOrAWritablePath) {
  SurfacePtr s(plat::CreateSurface(2, 2));
  EXPECT_FALSE(plat::SavePng(nullptr, (testing::TempDir() + "never.png").c_str()));
  EXPECT_FALSE(plat::SavePng(s.get(), nullptr));
  EXPECT_FALSE(plat::SavePng(s.get(), (testing::TempDir() + "no/such/folder/x.png").c_str()));
}

}  // namespace
