// A small reader for the BMP and ICO files under resources/: just enough to
// check sizes, depths, palettes and pixels of the files we commit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace restest {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct BmpFile {
  int width = 0;
  int height = 0;
  int bits = 0;
  std::vector<Rgb> palette;
  std::vector<Rgb> pixels;  // row-major, top row first
  const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct IcoFile {
  int images = 0;
  int width = 0;
  int height = 0;
  int bits = 0;
  int colours = 0;
  bool has_and_mask = false;
  int opaque_pixels = 0;
};

std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path);
std::optional<BmpFile> ReadBmp(const std::string& path);
std::optional<IcoFile> ReadIco(const std::string& path);

// One image of an .ico file, read from the image itself (its BMP header,
// or a PNG's IHDR), not only from the directory entry.
struct IcoImage {
  int width = 0;
  int height = 0;
  int bits = 0;  // 32 for RGBA PNG
  bool png = false;
  bool entryAgrees = false;  // the directory entry gives the same size
  int partlyOpaque = 0;      // 32-bit BMP: pixels with 0 < alpha < 255
  int opaque = 0;            // 32-bit BMP: pixels with alpha 255
};
std::optional<std::vector<IcoImage>> ReadIcoImages(const std::string& path);

}  // namespace restest
